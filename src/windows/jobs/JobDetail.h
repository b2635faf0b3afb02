#pragma once

#include "jobs/JobRules.h"
#include "jobs/RepairStatements.h"

#include <QString>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace qinghe {

class JobSelection;
class Session;

// The selected job's detail on the workbench: status, warranty, serial number, completion time,
// fault and cause, the fees with their total, 保存数据, and the follow-up balloon of a completed job.
// It shows what it read with the job's record when the job was selected.
class JobDetail : public QWidget {
    Q_OBJECT
public:
    // The four fee boxes as the screen shows them.
    struct FeeTexts {
        QString partsFee;
        QString repairFee;
        QString serviceFee;
        QString total;
    };

    JobDetail(Session& session, JobSelection& selection, QWidget* parent);

    FeeTexts feeTexts() const;
    // Whether the job shown was completed when it was read.
    bool showsCompletedJob() const { return shownStatus_ == JobStatus::Completed; }
    // Saves the selected job's fees and fault cause (保存数据); false when nothing could be saved.
    bool save();
    // Opens the selected job's history (业务记录).
    void showHistory();
    // The parts fee of the job's part lines.
    void showPartsFee(double fee);
    void hideBalloon();
    // Whether the user typed into the fees or the cause since the job was shown or saved.
    bool hasUnsavedEdits() const;
    // Shows the selected job as it is stored now (another counter changed it).
    void showStoredJob();

Q_SIGNALS:
    // The user pressed on the parts fee: the part lines are to add it up again.
    void partsFeeWanted();
    // The selected job's status changed in the store: the board is to list it again.
    void jobChanged();
    // "已完成" was chosen: the job is to be settled.
    void settlementChosen();
    // A follow-up was saved for the job.
    void followUpSaved(qint64 job);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showSelectedJob();
    void markSaved();
    void clear();
    void recomputeTotal();
    void chooseStatus(int index);
    void chooseWarranty(int index);
    // The word lists on the fault causes; a cause picked there is the job's cause.
    void pickCause();
    void restoreStatusChoice();
    void showBalloon(const RecordCursor& job);
    void balloonLinkActivated();
    void openFollowUp(qint64 job);

    Session& session_;
    JobSelection& selection_;
    RepairStatements statements_;
    bool refreshing_ = false; // showing the job again: no balloon
    bool showingJob_ = false; // the detail is being written by the program, not the user
    int shownStatus_ = -1;    // as read with the shown job's record; -1 for none or unknown

    QComboBox* status_ = nullptr;
    QComboBox* warranty_ = nullptr;
    QLabel* serialNumber_ = nullptr;
    QLineEdit* completedAt_ = nullptr;
    QLineEdit* fault_ = nullptr;
    QLineEdit* cause_ = nullptr;
    QPushButton* causeButton_ = nullptr;
    QLineEdit* partsFee_ = nullptr;
    QLineEdit* repairFee_ = nullptr;
    QLineEdit* serviceFee_ = nullptr;
    QLabel* total_ = nullptr;
    QLineEdit* feeRemark_ = nullptr;
    QPushButton* saveButton_ = nullptr;
    QPushButton* historyButton_ = nullptr;
    QLabel* balloon_ = nullptr;
    QTimer* balloonTimer_ = nullptr;
};

} // namespace qinghe
