#pragma once

#include "masterdata/ContactBoxes.h"
#include "masterdata/CustomerStatements.h"
#include "ui/RecordWindow.h"

class QComboBox;
class QLineEdit;

namespace qinghe {

class CustomerListModel;
class Session;

// The shop's customers: list, gender filter, search, add, change, delete; the customer picker of the
// intake form.
class CustomerWindow : public RecordWindow {
    Q_OBJECT
public:
    // Opened to keep the customers, or to pick one for the intake form.
    enum class Use { Manage, Pick };

    CustomerWindow(Session& session, Use use, QWidget* parent);

Q_SIGNALS:
    // A double-click picked this customer (only when opened to pick); the window closes after it.
    void customerPicked(const QString& name, const QString& phone, const QString& mobile, const QString& email,
                        const QString& address);

private:
    void buildControls();

    // The customer in the form, and its statements.
    bool showRecord(qint64 key) override;
    void clearForm(Clearing clearing) override;
    CustomerRecord typedCustomer(const QString& number) const;
    QString nextNumber() override;
    Outcome addRecord() override;
    Outcome changeRecord(qint64 key) override;
    Outcome removeRecord(qint64 key) override;
    // The lists: first page by gender, searches.
    RowWriter writer();
    void listChosen() override;
    void search(const QString& value) override;
    void pickCustomer();

    Session& session_;
    Use use_;
    CustomerStatements statements_;
    CustomerListModel* model_;

    QLineEdit* number_ = nullptr;
    QComboBox* gender_ = nullptr;
    ContactBoxes contacts_;
};

} // namespace qinghe
