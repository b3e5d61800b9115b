/*
 * Keeps a line edit to Brazilian-style numbers. A validator checks every edit. ParseValue reads
 * text into a double, and FormatValue writes a double back. Leaving the field runs the text
 * through both, so it shows the way it is read. The validator reads the edit's decimal count live
 * but holds its own copy of the suffix, which is why SetSuffix replaces it.
 */
#include "QvrNumericEdit.h"

#include <QLocale>
#include <QValidator>

#include <cmath>

namespace {

// Up to 12 whole digits: beyond that a quantity or a price is a typing mistake.
const int kMaxWholeDigits = 12;

class TNumericValidator : public QValidator
{
public:
    TNumericValidator(const TQvrNumericEdit *edit, const QString &suffix)
        : QValidator(const_cast<TQvrNumericEdit *>(edit))
        , m_edit(edit)
        , m_suffix(suffix)
    {
    }

    // Returns only Acceptable or Invalid, and an empty text is Acceptable. With 2 decimals,
    // "1.234,5" passes, while "1,2,3", "1,234" and "12,3.4" fail.
    State validate(QString &input, int &) const override
    {
        QString text = input;
        if (!m_suffix.isEmpty() && text.endsWith(m_suffix))
            text.chop(m_suffix.size());
        int wholeDigits = 0;
        int decimals = 0;
        bool comma = false;
        for (const QChar c : text) {
            if (c == QLatin1Char(',')) {
                if (comma || m_edit->Decimals() == 0)
                    return Invalid;
                comma = true;
            } else if (c == QLatin1Char('.')) {
                if (comma)
                    return Invalid;
            } else if (c.isDigit() && c.unicode() < 128) {
                if (comma)
                    ++decimals;
                else
                    ++wholeDigits;
            } else {
                return Invalid;
            }
        }
        if (wholeDigits > kMaxWholeDigits || decimals > m_edit->Decimals())
            return Invalid;
        return Acceptable;
    }

private:
    const TQvrNumericEdit *m_edit;
    QString m_suffix;
};

} // namespace

TQvrNumericEdit::TQvrNumericEdit(QWidget *parent)
    : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // m_suffix is still empty here; SetSuffix installs a validator that carries the real suffix.
    setValidator(new TNumericValidator(this, m_suffix));
}

void TQvrNumericEdit::SetDecimals(int decimals)
{
    m_decimals = decimals;
}

void TQvrNumericEdit::SetSuffix(const QString &suffix)
{
    m_suffix = suffix;
    const QValidator *old = validator();
    setValidator(new TNumericValidator(this, m_suffix));
    // The old validator is deleted only after the new one is in place.
    delete old;
}

bool TQvrNumericEdit::ParseValue(const QString &text, double &value)
{
    QString digits;
    for (const QChar c : text) {
        if (c.isDigit() && c.unicode() < 128)
            digits += c;
        else if (c == QLatin1Char(','))
            digits += QLatin1Char('.');
        else if (c != QLatin1Char('.') && c != QLatin1Char('%') && !c.isSpace())
            return false;
    }
    // An empty field or a lone comma reads as zero.
    if (digits.isEmpty() || digits == QLatin1String(".")) {
        value = 0;
        return true;
    }
    bool ok = false;
    value = digits.toDouble(&ok);
    return ok && std::isfinite(value);
}

double TQvrNumericEdit::Value() const
{
    double value = 0;
    return ParseValue(text(), value) ? value : 0;
}

QString TQvrNumericEdit::FormatValue(double value) const
{
    if (value == 0 && m_emptyWhenZero)
        return QString();
    QString shown = QLocale(QLocale::Portuguese, QLocale::Brazil).toString(value, 'f', m_decimals);
    // Thousands dots are removed and trailing decimal zeros trimmed: 1234.5 with 2 decimals goes
    // "1.234,50", "1234,50", "1234,5". Trimming only when a comma is present keeps a whole "100"
    // intact.
    shown.remove(QLatin1Char('.'));
    if (shown.contains(QLatin1Char(','))) {
        while (shown.endsWith(QLatin1Char('0')))
            shown.chop(1);
        if (shown.endsWith(QLatin1Char(',')))
            shown.chop(1);
    }
    return shown + m_suffix;
}

void TQvrNumericEdit::SetValue(double value)
{
    setText(FormatValue(value));
}

void TQvrNumericEdit::focusOutEvent(QFocusEvent *event)
{
    // What was typed is shown the way the value is read.
    if (!text().isEmpty())
        SetValue(Value());
    QLineEdit::focusOutEvent(event);
}
