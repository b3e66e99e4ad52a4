#pragma once
#include "core/utils/input_formatters.h"
#include "core/widgets/form/form_field.h"

#include <functional>

class QLineEdit;
class QPlainTextEdit;

// Decides each edit of a text field: gives back the text (and selection) to keep.
using InputFilter =
    std::function<TextEditingValue(const TextEditingValue &oldValue, const TextEditingValue &newValue)>;

InputFilter decimalInputFilter();
InputFilter weightInputFilter();

struct TextFieldOptions {
    QString label{};
    QString hint{};
    QString prefixIcon{}; // Material icon ligature
    QString suffixText{}; // a unit after the text, such as "€"
    InputFilter filter{}; // single-line fields only
    bool multiLine = false;
    int lines = 3; // visible lines of a multi-line field
    Qt::InputMethodHints inputHints = Qt::ImhNone;
};

// A text input; its value is the text as a QString (empty when nothing is entered).
class TextFormField : public FormField
{
    Q_OBJECT
public:
    TextFormField(const QString &key, const TextFieldOptions &options, QWidget *parent = nullptr);

    QVariant value() const override;
    QString text() const;
    QLineEdit *lineEdit() const { return m_line; }       // null for a multi-line field
    QPlainTextEdit *textEdit() const { return m_multi; } // null for a single-line field

protected:
    void applyValue(const QVariant &value) override;
    QWidget *control() const override;

private:
    void filterUserEdit(const QString &newText);

    QLineEdit *m_line = nullptr;
    QPlainTextEdit *m_multi = nullptr;
    InputFilter m_filter{};
    TextEditingValue m_accepted;
    bool m_applying = false;
};
