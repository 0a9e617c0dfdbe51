// TkxPathData: vector outlines as move, line, cubic curve and close commands, readable from the
// path text of Scalable Vector Graphics ("M 0,0 L 10,0 L 10,10 z").
//
// Thread affinity: none (a value).
#pragma once

#include "types.h"

#include <QByteArray>
#include <QList>
#include <QString>

enum TkxPathKind { kxPathMoveTo = 0, kxPathLineTo = 1, kxPathCurveTo = 2, kxPathClose = 3 };

struct TkxPathEntry {
    TkxPathKind Kind = kxPathMoveTo;
    TkxPoint Point; // not used by a close entry
    friend bool operator==(const TkxPathEntry&, const TkxPathEntry&) = default;
};

class TkxPathData {
public:
    // A cubic curve is three kxPathCurveTo entries: first control point, second control
    // point, end point.
    QList<TkxPathEntry> Entries;

    void Clear() { Entries.clear(); }
    bool IsEmpty() const { return Entries.isEmpty(); }
    void MoveTo(TkxPoint p);
    void LineTo(TkxPoint p);
    void CurveTo(TkxPoint control1, TkxPoint control2, TkxPoint end);
    void ClosePath();
    // The point of the last entry that has one ((0, 0) for an empty path).
    TkxPoint LastPoint() const;

    // Over all entries but close entries, control points included; a width or height of 0
    // becomes 0.001. An empty path has bounds (0, 0, 0, 0).
    TkxRect Bounds() const;

    // Replaces the entries by those of a path text. Upper-case commands are absolute, lower-case
    // relative: M m, L l, H h, V v, C c, S s (smooth cubic), A a (elliptical arc, as cubic
    // curves), Z z; Q q and T t are read and ignored. Numbers: optional "-", digits and ".", no
    // exponent, separated by blanks or commas. A number that does not convert ends its command;
    // reading never fails.
    void SetData(const QString& text);

    // The binary property form: a 32-bit entry count, then per entry a 32-bit kind and two
    // 32-bit floats, little-endian; empty for an empty path.
    QByteArray SaveBinary() const;
    // Reads that form (and an older one with a one-byte kind, recognised when (size - 4) /
    // count is 9). False, leaving the path empty, when the bytes do not fit either layout.
    bool LoadBinary(const QByteArray& bytes);

    friend bool operator==(const TkxPathData&, const TkxPathData&) = default;
};
