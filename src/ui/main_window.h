// The main window (being written).
#pragma once
