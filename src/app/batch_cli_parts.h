// What the files of stampora-batch share (batch_cli.h is the command itself): the context of
// its texts, its name, how it says something, and how bad usage ends the parse. Internal to the
// command's files: parsing (batch_cli_parse.cpp), describing (batch_cli_describe.cpp), reporting
// (batch_cli_report.cpp) and running (batch_cli.cpp).
//
// Thread affinity: main thread.
#pragma once

#include <QCoreApplication>
#include <QString>
#include <QTextStream>

#include <stdexcept>

class QCommandLineParser;

namespace batch_cli {

// Context of the command's texts in the translations.
struct BatchText {
    Q_DECLARE_TR_FUNCTIONS(BatchCommand)
};

inline const char* const kProgram = "stampora-batch";

// A message of the command: "stampora-batch: " and the text as a terminal may show it (names
// and reasons from outside never steer the terminal).
void Say(QTextStream& err, const QString& message);

// Bad usage: thrown by the parse, said by RunBatchCommand with a pointer to --help.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] void Usage(const QString& message);

// The command's options with what --help says of them (batch_cli_describe.cpp).
void AddBatchOptions(QCommandLineParser& parser);
// What --help prints: the parser's text, with the program's name where the parser names the path
// the program was started by.
QString HelpText(const QCommandLineParser& parser);

} // namespace batch_cli
