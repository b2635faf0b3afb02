#pragma once

#include "data/ListStatement.h"

namespace qinghe {

// How a list window fills its list when it opens. The numbers are the ones the shop's windows have
// always used for these modes.
enum class ListMode {
    Default = 0,      // its own default list
    RunStatement = 9, // the rows of the request's statement (an employee's ledger, one job)
    AlarmList = 10,   // the same, asked for by the alarm reminder
};

// What the window that opens a list window asks it to list.
struct ListRequest {
    ListMode listMode = ListMode::Default;
    ListStatement listStatement; // for RunStatement and AlarmList

    static ListRequest runStatement(ListStatement statement) { return {ListMode::RunStatement, std::move(statement)}; }
    static ListRequest alarmList(ListStatement statement) { return {ListMode::AlarmList, std::move(statement)}; }
    bool runsStatement() const { return listMode != ListMode::Default; }
};

} // namespace qinghe
