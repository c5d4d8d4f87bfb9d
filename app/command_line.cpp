// SPDX-License-Identifier: MIT
#include "app/command_line.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>

namespace zunt {

// Turns argv into a CommandLine for the caller to act on: the declared options are parsed first,
// then the outcome is checked in a fixed order. A parse error comes before a stray argument, that
// before help, and help before version; each of these returns at once with run false and its text
// filled in. Only a line that passes them sets userFolder. Nothing is printed here and no
// application object is needed.
CommandLine ParseCommandLine(int argc, char** argv) {
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    // An empty argv gives the name zunt; a path is cut to its last part, so /usr/games/zunt
    // becomes zunt in the messages.
    const QString program = QFileInfo(args.value(0, QStringLiteral("zunt"))).fileName();

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("A word-guessing game of the hangman kind in English and Bulgarian.\n"
                       "Without options the game plays in the current folder, which holds\n"
                       "Options.ini, Words1.zunt, Words2.zunt and the high-score files."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help and end."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Show the version and end."));
    const QCommandLineOption userFolder(
        QStringLiteral("user-folder"),
        QStringLiteral("Play in $XDG_DATA_HOME/zunt (by default ~/.local/share/zunt): "
                       "create it, copy in the installed defaults it lacks, and play there."));
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption(userFolder);
    // The toolkit's own options, taken off the command line by QApplication.
    for (const char* name : {"platform", "platformpluginpath", "platformtheme", "plugin",
                             "qwindowgeometry", "qwindowicon", "qwindowtitle", "display",
                             "geometry", "style", "stylesheet", "session", "name", "title"}) {
        // The value name makes the option take an argument. Without it, the fusion of "-style
        // fusion" would be left over as a positional argument and refused below.
        QCommandLineOption o(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        o.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(o);
    }
    for (const char* name : {"reverse", "widgetcount", "nograb", "dograb", "sync"}) {
        QCommandLineOption o(QString::fromLatin1(name));
        o.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(o);
    }
    // In the parser's default mode -style would be read as the short options s, t, y, l and e.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);

    CommandLine result;
    // parse() only reports a failure, where process() would print a message and end the program
    // itself.
    if (!parser.parse(args)) {
        result.run = false;
        result.exitCode = 2;
        result.toStdout = false;
        result.text = QStringLiteral("%1: %2 (see %1 --help)\n").arg(program, parser.errorText());
        return result;
    }
    if (!parser.positionalArguments().isEmpty()) {
        result.run = false;
        result.exitCode = 2;
        result.toStdout = false;
        result.text = QStringLiteral("%1: unexpected argument '%2' (see %1 --help)\n")
                          .arg(program, parser.positionalArguments().first());
        return result;
    }
    if (parser.isSet(help)) {
        result.run = false;
        result.text = QStringLiteral("Usage: %1 [--user-folder]\n\n%2\n\nOptions:\n")
                          .arg(program, parser.applicationDescription());
        // The option table of the parser's own help, without its usage line.
        const QString table = parser.helpText();
        // The heading is 9 characters long with its line break and is already in the text above,
        // so the copy starts after it. If it isn't found, the whole help text is added.
        const qsizetype at = table.indexOf(QStringLiteral("Options:\n"));
        result.text += at >= 0 ? table.mid(at + 9) : table;
        return result;
    }
    if (parser.isSet(version)) {
        result.run = false;
        result.text = QStringLiteral("%1 %2\n").arg(program, QStringLiteral(ZUNT_VERSION));
        return result;
    }
    result.userFolder = parser.isSet(userFolder);
    return result;
}

} // namespace zunt
