#pragma once

#include <QDialog>

namespace qinghe {

class DataGrid;
class GridModel;
class Session;

// A job's history as a timeline, newest first: when, who, what happened (登记, 修改, 状态, 费用,
// 配件, 结算, 取消, 回访, 打印) and in what words. Read-only for everyone.
class JobHistoryWindow : public QDialog {
    Q_OBJECT
public:
    JobHistoryWindow(Session& session, qint64 job, QWidget* parent);

    DataGrid* grid() const { return grid_; }

private:
    void load(qint64 job);

    Session& session_;
    GridModel* model_ = nullptr;
    DataGrid* grid_ = nullptr;
};

} // namespace qinghe
