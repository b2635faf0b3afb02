#pragma once

#include <QtGlobal>

namespace qinghe {

// Whether the intake window registers new jobs, one after another, or changes one job's intake data.
// The numbers are the ones the shop's windows have always used for these modes.
enum class IntakeMode { NewJob = 1, ChangeJob = 2 };

// What the window that opens the intake window asks of it: the main window's 业务登记 a new job, the
// board's double-click a change of the job it names.
struct IntakeRequest {
    IntakeMode intakeMode = IntakeMode::NewJob;
    qint64 handOffNumber = 0; // the job to change

    static IntakeRequest newJob() { return {IntakeMode::NewJob, 0}; }
    static IntakeRequest changeJob(qint64 job) { return {IntakeMode::ChangeJob, job}; }
};

} // namespace qinghe
