// TkxStatus: what an operation that can fail hands back across a library's boundary.
//
// Whether it was done, and if not, why, in words that name the file ("photo.jpg: cannot open
// the file (No such file or directory)"). A success may carry a warning: a picture that decoded
// only in part, metadata that had to be left out. One shape for every load, save and metadata
// call, so that callers never look in an out-parameter or ask the object afterwards.
//
// Thread affinity: none; a plain value.
#pragma once

#include <QString>

#include <cassert>
#include <optional>
#include <utility>

// [[nodiscard]]: a status dropped on the floor is a failure nobody hears of; a caller that
// really does not care says so with a cast to void.
class [[nodiscard]] TkxStatus {
public:
    // Done, possibly with something to tell the user.
    static TkxStatus Done(QString warning = {}) { return TkxStatus(true, std::move(warning)); }
    // Not done, and why. An empty reason is allowed (a caller then says it in its own words)
    // and still fails: Ok() never looks at the texts.
    static TkxStatus Failed(QString reason) { return TkxStatus(false, std::move(reason)); }

    bool Ok() const { return FOk; }
    explicit operator bool() const { return FOk; }
    // Empty when Ok().
    const QString& Reason() const { return FOk ? None() : FText; }
    // Empty when failed or when there is nothing to say.
    const QString& Warning() const { return FOk ? FText : None(); }
    // Whichever of the two it carries: what a message or a log line shows.
    const QString& Message() const { return FText; }

private:
    TkxStatus(bool ok, QString text)
        : FOk(ok)
        , FText(std::move(text))
    {
    }

    // What the accessor of the other kind answers (constant-initialised: no guard, no race).
    static const QString& None()
    {
        static const QString none;
        return none;
    }

    bool FOk;
    QString FText; // the reason of a failure or the warning of a success
};

// TkxResult<T>: a TkxStatus that also carries what was made when it was done: the bytes of an
// encoded picture, the path a name was claimed at, an open file. The value exists exactly when
// Ok(); a failure has only its reason. One shape for "a value or why not", so a boundary never
// answers with a value and a QString* beside it.
template <typename T> class [[nodiscard]] TkxResult {
public:
    // Done: the value, possibly with something to tell the user.
    TkxResult(T value, QString warning = {})
        : FStatus(TkxStatus::Done(std::move(warning)))
        , FValue(std::move(value))
    {
    }
    // Not done: only a failed status converts, so a success can never lack its value.
    TkxResult(TkxStatus failure)
        : FStatus(std::move(failure))
    {
        assert(!FStatus.Ok());
        if (FStatus.Ok())
            FStatus = TkxStatus::Failed({});
    }
    static TkxResult Failed(QString reason)
    {
        return TkxResult(TkxStatus::Failed(std::move(reason)));
    }

    bool Ok() const { return FStatus.Ok(); }
    explicit operator bool() const { return FStatus.Ok(); }
    const QString& Reason() const { return FStatus.Reason(); }
    const QString& Warning() const { return FStatus.Warning(); }
    const QString& Message() const { return FStatus.Message(); }
    // The status alone, to hand on through a function that answers TkxStatus.
    const TkxStatus& Status() const { return FStatus; }

    // Only when Ok().
    const T& Value() const&
    {
        assert(FValue);
        return *FValue;
    }
    T& Value() &
    {
        assert(FValue);
        return *FValue;
    }
    T&& Value() &&
    {
        assert(FValue);
        return std::move(*FValue);
    }
    // The value, or the fallback when it failed.
    T ValueOr(T fallback) const& { return FValue ? *FValue : std::move(fallback); }

private:
    TkxStatus FStatus;
    std::optional<T> FValue;
};
