/*
 * Turns script text into checked steps: ParseScript skips blank and "#" lines, splits each other
 * line into words, lowercases the first as the verb and lets CheckWords match it against kVerbs,
 * its word count and the fixed words of mode and answer. Every error is an EScriptError naming the
 * line through Where, so one bad line rejects the whole script.
 */
#include "ScriptSteps.h"

#include <QFile>

namespace {

struct TVerbRule {
    const char *Verb;
    int MinArgs;
    int MaxArgs; // -1: any number
};

// open SERVICE, tick REPORT...|all, mark all|NAME..., period FROM TO,
// mode show|save|email, folder PATH, set CONTROL VALUE, run, send,
// answer yes|no|cancel|ok, close.
constexpr TVerbRule kVerbs[] = {
    {"open", 1, 1},   {"tick", 1, -1}, {"mark", 1, -1},   {"period", 2, 2}, {"mode", 1, 1}, {"folder", 1, 1},
    {"set", 2, 2},    {"run", 0, 0},   {"send", 0, 0},    {"answer", 1, 1}, {"close", 0, 0},
};

// Exact, case-sensitive match; verbs are found only because ParseScript lowercases them before
// CheckWords runs.
const TVerbRule *FindVerb(const QString &verb)
{
    for (const TVerbRule &rule : kVerbs) {
        if (verb == QLatin1String(rule.Verb))
            return &rule;
    }
    return nullptr;
}

void CheckWords(const TScriptStep &step)
{
    const TVerbRule *rule = FindVerb(step.Verb);
    if (!rule)
        throw EScriptError(QStringLiteral("ParseScript: %1: unknown step \"%2\"").arg(step.Where(), step.Verb));
    const int count = static_cast<int>(step.Args.size());
    // MaxArgs -1 lifts only the upper bound: "tick a b c" passes {1, -1}, while "run x" fails {0,
    // 0}.
    if (count < rule->MinArgs || (rule->MaxArgs >= 0 && count > rule->MaxArgs))
        throw EScriptError(QStringLiteral("ParseScript: %1: wrong number of words for \"%2\"").arg(step.Where(), step.Verb));
    if (step.Verb == QLatin1String("mode")) {
        // Compared lowercased, so "mode SAVE" passes, while Args keeps the word as written.
        const QString mode = step.Args.first().toLower();
        if (mode != QLatin1String("show") && mode != QLatin1String("save") && mode != QLatin1String("email"))
            throw EScriptError(QStringLiteral("ParseScript: %1: mode is show, save or email").arg(step.Where()));
    }
    if (step.Verb == QLatin1String("answer")) {
        static const QStringList answers{QStringLiteral("yes"), QStringLiteral("no"), QStringLiteral("cancel"),
                                         QStringLiteral("ok")};
        if (!answers.contains(step.Args.first().toLower()))
            throw EScriptError(QStringLiteral("ParseScript: %1: answer is yes, no, cancel or ok").arg(step.Where()));
    }
}

} // namespace

QString TScriptStep::Where() const
{
    return QStringLiteral("line %1 '%2'").arg(Line).arg(Text);
}

// Outside quotes whitespace ends a word, and a quote may open anywhere in a word, so ab"c d"e is
// the one word abc de. Inside quotes a doubled quote adds one quote and a single one closes, so
// "say ""hi""" gives say "hi"; a lone "" makes an empty word.
QStringList SplitScriptWords(const QString &line)
{
    QStringList words;
    QString word;
    bool inWord = false;
    bool quoted = false;
    for (int i = 0; i < line.size(); ++i) {
        const QChar ch = line.at(i);
        if (quoted) {
            if (ch != QLatin1Char('"')) {
                word += ch;
            } else if (i + 1 < line.size() && line.at(i + 1) == QLatin1Char('"')) {
                word += ch;
                ++i;
            } else {
                quoted = false;
            }
            continue;
        }
        if (ch.isSpace()) {
            if (inWord)
                words << word;
            word.clear();
            inWord = false;
            continue;
        }
        inWord = true;
        if (ch == QLatin1Char('"'))
            quoted = true;
        else
            word += ch;
    }
    if (quoted)
        throw EScriptError(QStringLiteral("SplitScriptWords: unclosed quote in \"%1\"").arg(line));
    if (inWord)
        words << word;
    return words;
}

std::vector<TScriptStep> ParseScript(const QString &text)
{
    std::vector<TScriptStep> steps;
    const QStringList lines = text.split(QLatin1Char('\n'));
    // Skipped lines still count, so Line matches the file; trimmed() also drops the carriage
    // return of a CRLF file.
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        TScriptStep step;
        step.Line = i + 1;
        step.Text = line;
        QStringList words;
        try {
            words = SplitScriptWords(line);
        } catch (const EScriptError &e) {
            throw EScriptError(QStringLiteral("ParseScript: %1: %2").arg(step.Where(), e.message()));
        }
        // A trimmed non-empty line always has a non-space character, so words is never empty here;
        // a line of just "" gives an empty verb, which CheckWords rejects as unknown.
        step.Verb = words.takeFirst().toLower();
        step.Args = words;
        CheckWords(step);
        steps.push_back(step);
    }
    return steps;
}

std::vector<TScriptStep> LoadScript(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EScriptError(QStringLiteral("LoadScript: cannot read %1: %2").arg(fileName, file.errorString()));
    return ParseScript(QString::fromUtf8(file.readAll()));
}
