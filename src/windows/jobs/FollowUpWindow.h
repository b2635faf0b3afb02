#pragma once

#include <QDialog>

class QComboBox;
class QPlainTextEdit;
class QPushButton;

namespace qinghe {

class Session;

// 客户回访: records or changes the follow-up of one job, the one the job detail's balloon hands it (the
// PassedValues of the shop's windows). A save leaves the window open and says so with saved(), on
// which the board colours the job's row at once.
class FollowUpWindow : public QDialog {
    Q_OBJECT
public:
    FollowUpWindow(Session& session, qint64 job, QWidget* parent);

    // 保存(Ent): refuses a record without channel, person or result.
    void save();

Q_SIGNALS:
    void saved(qint64 job);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void load();

    Session& session_;
    const qint64 job_;
    QComboBox* channel_ = nullptr;
    QComboBox* person_ = nullptr;
    QComboBox* result_ = nullptr;
    QPlainTextEdit* remark_ = nullptr;
    QPushButton* saveButton_ = nullptr;
    QPushButton* closeButton_ = nullptr;
};

} // namespace qinghe
