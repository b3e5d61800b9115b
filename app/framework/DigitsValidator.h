#pragma once

#include <QValidator>

// Lets an edit take the digits 0 to 9 only (keys, port numbers).
class TDigitsValidator : public QValidator
{
public:
    using QValidator::QValidator;

    State validate(QString &input, int &) const override
    {
        for (const QChar c : input) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return Invalid;
        }
        return Acceptable;
    }

    template<typename Edit>
    static void Apply(Edit *edit)
    {
        edit->setValidator(new TDigitsValidator(edit));
    }
};
