#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace qinghe {

class Prompts;

// The search bar of a list window: the list of fields, the text box, the start button and the
// label that counts what was found. The window lays the controls out; the bar holds the rules.
class SearchBar : public QObject {
    Q_OBJECT
public:
    // The objectNames of the four controls; without a count label name the bar has none.
    struct Names {
        QString fieldList;
        QString textBox;
        QString button;
        QString countLabel;
    };

    // Makes the controls as children of parent, the button captioned "开始".
    SearchBar(const Names& names, const QStringList& fields, QWidget* parent);
    // Takes controls the window made itself; the bar does not own them, and Enter in the text box
    // stays the window's to handle.
    SearchBar(QComboBox* fieldList, QLineEdit* textBox, QPushButton* button, QLabel* countLabel, QObject* parent);

    QComboBox* fieldList() const { return fieldList_; }
    QLineEdit* textBox() const { return textBox_; }
    QPushButton* button() const { return button_; }
    QLabel* countLabel() const { return countLabel_; }

    // The field whose values are shown as codes with a prefix ("PJ-7"): what is typed there is
    // searched half-width, by the part after a typed prefix.
    void setCodeField(int field, const QString& prefix);
    int field() const;
    QString fieldText() const;

    // The value to search for. With the text box empty the user is told "搜索条件不能为空！", the
    // box gets the focus and there is nothing to search.
    std::optional<QString> searchValue(Prompts& prompts, QWidget* window) const;
    // "共搜索到N条记录", or "没有搜索到相关记录" for none.
    void showFound(int found);
    static QString foundText(int found);
    // While a search goes on after the click: "正在查找…". A search that could not be read to its
    // end puts back what the label said before (the grid says why).
    void showSearching();
    void showSearchFailed();
    static QString searchingText() { return QStringLiteral("正在查找…"); }

Q_SIGNALS:
    // The button was pressed, or Enter typed in a text box the bar made.
    void searchRequested();

private:
    void requestSearch();

    QComboBox* fieldList_ = nullptr;
    QLineEdit* textBox_ = nullptr;
    QPushButton* button_ = nullptr;
    QLabel* countLabel_ = nullptr;
    int codeField_ = -1;
    QString codePrefix_;
    QString beforeSearch_;
};

} // namespace qinghe
