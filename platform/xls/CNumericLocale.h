#pragma once
// While alive, numbers are printed and parsed in the invariant form on this
// thread ("1234.56" whatever LC_NUMERIC the process runs under), so the C
// libraries below never write "1234,56" into a workbook.

#include <clocale>
#include <locale.h>

class TCNumericLocale {
public:
    TCNumericLocale()
    {
        locale_t base = duplocale(uselocale(locale_t(nullptr)));
        if (base)
            m_locale = newlocale(LC_NUMERIC_MASK, "C", base);
        if (m_locale)
            m_previous = uselocale(m_locale);
        else if (base)
            freelocale(base);
    }
    ~TCNumericLocale()
    {
        if (!m_locale)
            return;
        uselocale(m_previous);
        freelocale(m_locale);
    }
    TCNumericLocale(const TCNumericLocale &) = delete;
    TCNumericLocale &operator=(const TCNumericLocale &) = delete;

private:
    locale_t m_locale = locale_t(nullptr);
    locale_t m_previous = locale_t(nullptr);
};
