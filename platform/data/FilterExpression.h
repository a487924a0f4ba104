#pragma once
// Local filter expressions of data sets: comparisons (= <> < > <= >=), AND,
// OR, NOT, parentheses, quoted text ('' for a quote; a trailing * matches a
// prefix), numbers, TRUE/FALSE, NULL tests (X IS [NOT] NULL, X = NULL),
// field names without case, [bracketed] or "double-quoted" names.

#include "data/DB.h"
#include "data/RecordStore.h"

#include <QString>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

// A text that does not parse, or a field that does not exist.
class TFilterError : public std::runtime_error {
public:
    explicit TFilterError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &Message() const { return m_message; }

private:
    QString m_message;
};

class TFilterExpression {
public:
    struct Node;

    // Parses the text; TFilterError for bad syntax.
    static std::shared_ptr<TFilterExpression> Parse(const QString &text);
    ~TFilterExpression();

    // Binds field names to store columns: lookup answers the column (or -1
    // when there is no such field) and the field's type. TFilterError for an
    // unknown field or a constant that cannot be compared with its field.
    void Resolve(const std::function<int(const QString &name, TFieldType &type)> &lookup);
    bool Evaluate(const TRecordStore &store, std::uint32_t slot, TFilterOptions options) const;

private:
    TFilterExpression() = default;
    std::unique_ptr<Node> m_root;
};
