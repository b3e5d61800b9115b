#pragma once

#include <QValidator>

// Makes an edit type in one case, as the screens' upper-case fields need.
class TCharCaseValidator : public QValidator
{
public:
    enum class Case { Upper, Lower };

    explicit TCharCaseValidator(Case charCase, QObject *parent = nullptr)
        : QValidator(parent)
        , m_case(charCase)
    {
    }

    State validate(QString &input, int &) const override
    {
        input = m_case == Case::Upper ? input.toUpper() : input.toLower();
        return Acceptable;
    }

    // Applies the case to an edit (replacing any previous case rule).
    template<typename Edit>
    static void Apply(Edit *edit, Case charCase)
    {
        edit->setValidator(new TCharCaseValidator(charCase, edit));
    }

private:
    Case m_case;
};
