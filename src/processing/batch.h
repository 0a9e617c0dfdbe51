// The batch in one include, for a caller that uses most of it: the generation options
// (batch_options.h), the names of the outputs (batch_naming.h), encoding one picture
// (batch_encode.h), the memory a run gives its pictures (batch_memory.h) and the run itself
// (batch_run.h), with publishing its files (publish.h). A caller that uses one of them includes
// that one.
#pragma once

#include "batch_encode.h"
#include "batch_memory.h"
#include "batch_naming.h"
#include "batch_options.h"
#include "batch_run.h"
#include "publish.h"
