// The program's own pictures: the toolbar symbols and the application icon, drawn with QPainter
// at whatever size and pixel ratio they are asked for, so they stay sharp on any screen.
//
// Thread affinity: the icons are made on the main thread; AppIconImage may be called from any.
#pragma once

#include <QIcon>
#include <QImage>
#include <QString>

// Names: "folder", "files", "remove", "clear", "generate", "load", "save", "manual", "about",
// "app". An unknown name gives a null icon.
QIcon StamporaIcon(const QString& name);

// The application icon as an image of size × size pixels (transparent outside the tile).
QImage AppIconImage(int size);
