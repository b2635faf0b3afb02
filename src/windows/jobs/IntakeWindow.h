#pragma once

#include "jobs/IntakeRequest.h"

#include <QDialog>

#include <optional>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

namespace qinghe {

class Session;
class EarlierJobsList;
struct EarlierJob;
struct JobRecord;

// Registers new repair jobs, or changes the intake data of the job the request names.
class IntakeWindow : public QDialog {
    Q_OBJECT
public:
    IntakeWindow(Session& session, IntakeRequest request, QWidget* parent);

    // Written by the customer picker: the customer's name, telephone, mobile, e-mail and address.
    void receiveCustomer(const QString& name, const QString& phone, const QString& mobile, const QString& email,
                         const QString& address);
    // Written by the fault picker.
    void receiveFault(const QString& fault);

Q_SIGNALS:
    // A changed job was saved: whoever lists it lists it again.
    void jobChanged();

private:
    enum class Mode { None, Register, Modify };

    void buildControls();
    void fillLists();
    void lookUpEarlierJobs();
    void takeEarlierAppliance(const EarlierJob& job);
    void startRegistering();
    void showJobNumber(const QString& number);
    void loadJob(qint64 number);
    void reloadModels();
    void onSubmit();
    void registerJob();
    void saveChanges();
    // Checks the required fields in order; the first empty one is named and gets the focus.
    bool validate(bool technicianRequired);
    // The form's values; false when a time box holds no time or the number is unreadable.
    bool readForm(JobRecord* job) const;
    void clearAfterRegistering();
    void pickCustomer();
    void pickFault();

    Session& session_;
    Mode mode_ = Mode::None;
    EarlierJobsList* earlierJobs_ = nullptr;

    QLineEdit* jobNumber_ = nullptr;
    // The number 编_业务编号 shows; nothing when the next number could not be read.
    std::optional<qint64> shownJobNumber_;
    QComboBox* intakeType_ = nullptr;
    QDateEdit* intakeDate_ = nullptr;
    QLineEdit* intakeTime_ = nullptr;
    QDateEdit* appointmentDate_ = nullptr;
    QLineEdit* appointmentTime_ = nullptr;
    QLineEdit* customerName_ = nullptr;
    QLineEdit* phone_ = nullptr;
    QLineEdit* mobile_ = nullptr;
    QLineEdit* email_ = nullptr;
    QLineEdit* address_ = nullptr;
    QComboBox* brand_ = nullptr;
    QComboBox* appliance_ = nullptr;
    QComboBox* model_ = nullptr;
    QComboBox* appearance_ = nullptr;
    QComboBox* accessories_ = nullptr;
    QLineEdit* fault_ = nullptr;
    QComboBox* warranty_ = nullptr;
    QLineEdit* serialNumber_ = nullptr;
    QDateEdit* purchaseDate_ = nullptr;
    QLineEdit* makerOrder_ = nullptr;
    QComboBox* technician_ = nullptr;
    QPushButton* submit_ = nullptr;
    QPushButton* close_ = nullptr;
    QPushButton* customerPick_ = nullptr;
    QPushButton* faultPick_ = nullptr;
};

} // namespace qinghe
