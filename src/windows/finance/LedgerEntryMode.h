#pragma once

class QObject;

namespace qinghe {

// Whether the ledger's 保存 adds a new entry or changes the one shown. 新建 and 修改 choose it, and it lasts
// for the program's run: the ledger opened again goes on in the mode it was left in.
enum class LedgerEntryMode { New, Modify };

// The mode the ledger was last left in during `run` (the object that lives as long as the run); New
// before the ledger was ever closed.
LedgerEntryMode lastLedgerEntryMode(const QObject& run);
void keepLedgerEntryMode(QObject& run, LedgerEntryMode mode);

} // namespace qinghe
