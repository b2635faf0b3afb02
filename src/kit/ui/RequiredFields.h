#pragma once

#include <QString>

#include <vector>

class QWidget;

namespace qinghe {

class Prompts;

// The boxes a save needs, in the order they are checked. The first one missing is named in its
// message (default title) and gets the focus; nothing is saved then.
class RequiredFields {
public:
    enum class Kind {
        Text,        // some text besides spaces
        AsTyped,     // any text at all, spaces count
        WholeNumber, // a whole number (a lone "-" is none)
        Decimal,     // a number (a lone "-" or "." is none)
        Chosen,      // an item of the list chosen
    };

    // box is a QLineEdit or a QComboBox.
    RequiredFields& add(QWidget* box, const QString& message, Kind kind = Kind::Text);
    // True when every box holds what it needs.
    bool check(Prompts& prompts, QWidget* parent) const;
    // The first box that misses what it needs; null when none.
    QWidget* firstMissing() const;

private:
    struct Field {
        QWidget* box;
        QString message;
        Kind kind;
    };
    std::vector<Field> fields_;
};

} // namespace qinghe
