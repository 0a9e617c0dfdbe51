// stampora-batch: the headless batch command. Everything but main() lives here, so that the
// tests drive the command as a user does, argument by argument, and read what it prints.
//
// Thread affinity: main thread; a QGuiApplication must exist (text needs fonts).
#pragma once

#include "batch_options.h"
#include "status.h"
#include "style_items.h"

#include <QString>
#include <QStringList>
#include <QTextStream>

#include <optional>
#include <utility>
#include <vector>

class TkxLook;

// Exit statuses.
inline constexpr int kBatchExitOk = 0;          // every picture written
inline constexpr int kBatchExitFailures = 1;    // some pictures failed (each named on stderr)
inline constexpr int kBatchExitUsage = 2;       // bad usage, or a look file that cannot be read
inline constexpr int kBatchExitCancelled = 130; // interrupted (Ctrl-C): the usual 128 + SIGINT

struct TkxBatchConsole {
    QTextStream& Out; // --help, --version, --describe
    QTextStream& Err; // failures, warnings, progress and the summary
    // Err is a terminal: a progress bar is drawn there unless --quiet is given.
    bool Terminal = false;
};

// --resize GEOMETRY, in the geometry syntax users know from other image tools:
//   W or Wx   the width W            xH     the height H
//   WxH       fit within W × H       WxH^   cover W × H (the short side reaches the box)
//   N%        scaled by N percent
// followed by ">" (only shrink) or "<" (only enlarge). Sizes 1 to 5000, percentages 1
// to 1000. The letter-boxing and filling canvases stay with looks and --style resize.
struct TkxResizeGeometry {
    TkxResizeMode Mode = TkxResizeMode::Fit;
    float Width = 0; // also the only size of Width
    float Height = 0;
    float Percent = 0;
    TkxResizeLimit Limit = TkxResizeLimit::Any;
};
// Parses a geometry; nothing for one that is not valid.
std::optional<TkxResizeGeometry> ParseResizeGeometry(const QString& text);

// A size given in pixels ("24") or in percent of the picture's short edge ("4%").
struct TkxSizeOption {
    float Value = 0;
    bool Percent = false;
};

// What a command line asks for, parsed and checked; nothing done yet.
struct TkxBatchRequest {
    enum class Action {
        Help,    // --help: HelpText
        Version, // --version
        Look,    // --describe and/or --save-settings: the look, and no run
        Run,     // the pictures of Inputs
    };
    Action What = Action::Run;
    QString HelpText;
    long long MaxPixels = 0; // --max-megapixels; 0 keeps the default
    // The look: a file (empty: the untouched look), then what the command line adds to it.
    QString LookFile;
    std::vector<int> Styles;   // positions in the chain, switched on
    bool StylePercent = false; // --style-percent: the sizes of the styles on, in percent
    QStringList Texts;
    std::optional<TkxResizeGeometry> Resize; // switches the Resize style on
    std::optional<TkxSizeOption> TextSize;   // nothing: the watermarks' own default
    QStringList Logos;
    std::optional<TkxSizeOption> LogoSize; // pixels: the logo's long side
    int Anchor = -1;                       // -1: the watermarks' own default
    bool Describe = false;
    QString SaveSettings;
    // The run.
    TkxBatchOptions Options;
    int Jobs = 1;
    bool Quiet = false;
    QStringList Inputs;
    bool Recursive = false;
    QString FilesFrom; // "-": standard input
    bool NulSeparated = false;
    int Share = 0; // 0-based
    int Shares = 1;
    bool DryRun = false;
    QString Report; // "-": standard output
};

// Parses a command line (arguments[0] is the program name, as in
// QCoreApplication::arguments()). Bad usage throws std::runtime_error with the reason.
TkxBatchRequest ParseBatchArguments(const QStringList& arguments);
// Does what a parsed command line asks for; returns the exit status.
int RunBatchRequest(const TkxBatchRequest& request, TkxBatchConsole& console);
// Both, with bad usage reported on the console: the command.
int RunBatchCommand(const QStringList& arguments, TkxBatchConsole& console);

// The look in readable form: every style (on or off, and its settings) and every watermark
// (its kind and settings), one per line.
QString DescribeLook(const TkxLook& look);

// The pictures of the inputs: files as given; folders give their pictures as
// ListFolderPictures takes them (folder_listing.h), with their subfolders' when recursive. Inputs
// that do not exist are kept, so that the run names them. Problems lists, as "<path>: <reason>",
// each entry of a folder that is named like a picture but cannot be taken, and each folder that
// cannot be read.
struct TkxBatchInputs {
    QStringList Files;
    // Beside each file: the folder it was found in under a folder given with recursive, relative
    // to that folder ("" for a file given as such or at the folder's top).
    QStringList SubFolders;
    QStringList Problems;
};
TkxBatchInputs ExpandBatchInputs(const QStringList& inputs, bool recursive = false);

// Reads a list of input paths: one per line (a final line without its newline counts; empty
// lines and a carriage return before a newline are left out), or with nul separated by NUL
// characters, taken exactly. "-" reads standard input. Only a regular file, a pipe, a socket
// or standard input is read (a terminal too, for standard input), never more than
// kMaxListBytes nor more than kMaxListNames names. The names in their order, or why the list
// cannot be read.
inline constexpr qint64 kMaxListBytes = 64LL << 20;
inline constexpr qsizetype kMaxListNames = 1'000'000;
TkxResult<QStringList> ReadFileList(const QString& file, bool nul);

// A memory size for --memory-limit: a number with K, M, G or T (powers of 1024, "B" and
// "iB" allowed after them), or bytes without; from 16 MB to 1 PB. Nothing for anything else.
std::optional<qint64> ParseMemorySize(const QString& text);

// "K/N": the K-th (1 … N) of N shares; nothing for a text that is not one.
std::optional<std::pair<int, int>> ParseShare(const QString& text);
