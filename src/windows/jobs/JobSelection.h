#pragma once

#include <QObject>

namespace qinghe {

// The job chosen on the workbench's board, shared by the parts that show and act on it: the detail,
// the part lines and the settlement. The board alone chooses; the others follow `changed`.
class JobSelection : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    bool hasJob() const { return selected_; }
    // The selected job's number; 0 when none is selected.
    qint64 job() const { return selected_ ? job_ : 0; }
    // Whether the selection is the job the board put back after listing again (a reload keeps the
    // selected job selected), not one the user chose.
    bool isRestored() const { return restored_; }

    void select(qint64 job) { change(true, job, false); }
    void restore(qint64 job) { change(true, job, true); }
    void clear() { change(false, 0, false); }

Q_SIGNALS:
    // Another job, or none, is selected.
    void changed();

private:
    void change(bool selected, qint64 job, bool restored);

    bool selected_ = false;
    qint64 job_ = 0;
    bool restored_ = false;
};

} // namespace qinghe
