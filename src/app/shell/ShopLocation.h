#pragma once

#include <QString>
#include <QStringList>

namespace qinghe {

// Which shop this run works on. A shop is a folder holding data/, its keys and settings, the backups and
// the print templates it has of its own; the program itself may live elsewhere.
struct ShopLocation {
    enum class Outcome {
        Run,          // work on `folder`
        Help,         // print `message` (the usage) and end
        BadArguments, // print `message` (what was wrong and the usage) and end with status 2
    };
    Outcome outcome = Outcome::Run;
    QString folder; // absolute; it may not exist yet
    QString message;
};

// `arguments` is the command line after the program's name, read by QCommandLineParser. The shop is
// the folder of --shop when given; else the program's own folder when it holds data/ (a portable
// installation, as run.sh makes); else the user's data folder. A request for the usage wins over
// anything wrong beside it.
ShopLocation locateShop(const QStringList& arguments, const QString& programDir, const QString& userDataDir);

// Whether the command line asks for the usage (-h, -help or --help, not as the folder of --shop). Checked
// before the windowing system is reached, so the usage prints on a terminal without a display too;
// Qt's own options (-platform, -stylesheet …) are still in the list then, and never read as -h.
bool asksForHelp(const QStringList& arguments);
// The usage, made from the same options the parser reads, naming the user's data folder.
QString shopUsage(const QString& userDataDir);

// Whether a folder holds a shop: its data/ folder is there. A data/ folder that lacks a file is a
// damaged shop, reported when the file is opened, never one to create afresh over it.
bool holdsShop(const QString& folder);

// The exit status of a run ended by a wrong command line.
inline constexpr int kBadArgumentsStatus = 2;

} // namespace qinghe
