/*
 * Turns a click or Enter into one searchRequested signal and gives its receiver the value to look
 * for and a label to report on. The label moves from the searching text to a count, or back to
 * what it said before when the search fails. A bar without a count label skips each of these label
 * steps.
 */
#include "ui/SearchBar.h"

#include "data/TextForms.h"
#include "ui/Controls.h"
#include "ui/Prompts.h"
#include "ui/WaitCursor.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qinghe {

SearchBar::SearchBar(const Names& names, const QStringList& fields, QWidget* parent) : QObject(parent)
{
    fieldList_ = named(new QComboBox(parent), names.fieldList);
    fieldList_->addItems(fields);
    textBox_ = named(new QLineEdit(parent), names.textBox);
    button_ = namedButton(names.button, QStringLiteral("开始"), parent);
    // A list that counts nothing has no count label.
    if (!names.countLabel.isEmpty())
        countLabel_ = named(new QLabel(parent), names.countLabel);
    connect(button_, &QPushButton::clicked, this, &SearchBar::requestSearch);
    connect(textBox_, &QLineEdit::returnPressed, this, &SearchBar::requestSearch);
}

SearchBar::SearchBar(QComboBox* fieldList, QLineEdit* textBox, QPushButton* button, QLabel* countLabel, QObject* parent)
    : QObject(parent), fieldList_(fieldList), textBox_(textBox), button_(button), countLabel_(countLabel)
{
    connect(button_, &QPushButton::clicked, this, &SearchBar::requestSearch);
}

// Every window's search runs inside this emission: the statement and the list it fills.
void SearchBar::requestSearch()
{
    // Lasts until the directly connected slots return; work they leave for later runs without it.
    const WaitCursor wait;
    Q_EMIT searchRequested();
}

void SearchBar::setCodeField(int field, const QString& prefix)
{
    codeField_ = field;
    codePrefix_ = prefix;
}

int SearchBar::field() const { return fieldList_->currentIndex(); }
QString SearchBar::fieldText() const { return fieldList_->currentText(); }

std::optional<QString> SearchBar::searchValue(Prompts& prompts, QWidget* window) const
{
    const QString typed = textBox_->text();
    // Only an entirely empty box is refused; a single space is passed on as a value.
    if (typed.isEmpty()) {
        prompts.inform(window, QStringLiteral("搜索条件不能为空！"));
        textBox_->setFocus();
        return std::nullopt;
    }
    // The test for >= 0 matters because an unset code field and a list with nothing chosen are
    // both -1 and would otherwise match. With code field 2, field 2 goes through codeSearchValue()
    // and field 0 is returned as typed.
    return codeField_ >= 0 && field() == codeField_ ? codeSearchValue(typed, codePrefix_) : typed;
}

QString SearchBar::foundText(int found)
{
    return found > 0 ? QStringLiteral("共搜索到%1条记录").arg(found) : QStringLiteral("没有搜索到相关记录");
}

void SearchBar::showFound(int found)
{
    // The employees' bar has no count label.
    if (countLabel_ != nullptr)
        countLabel_->setText(foundText(found));
}

void SearchBar::showSearching()
{
    if (countLabel_ == nullptr)
        return;
    // A second search may start while the label still says the first is going on. Saving that text
    // would make a failure restore "正在查找…", so the older text is kept.
    if (countLabel_->text() != searchingText())
        beforeSearch_ = countLabel_->text();
    countLabel_->setText(searchingText());
}

void SearchBar::showSearchFailed()
{
    // A count shown in the meantime stays; only the searching text is replaced.
    if (countLabel_ != nullptr && countLabel_->text() == searchingText())
        countLabel_->setText(beforeSearch_);
}

} // namespace qinghe
