// Parsing the console's scripts: words, quotes, comments and the errors that
// name the line.

#include "ScriptSteps.h"

#include <gtest/gtest.h>

// Each case pairs a raw line with its expected words: runs of spaces only separate words, double
// quotes keep spaces inside one word, a doubled quote inside quotes gives one literal quote, and
// an empty quoted pair still gives an empty word.
TEST(ScriptSteps, SplitsWordsWithQuotes)
{
    const struct {
        const char *Line;
        QStringList Words;
    } cases[] = {
        {"tick all", {"tick", "all"}},
        {"  tick   \"Оборот по услугам\"  2 ", {"tick", "Оборот по услугам", "2"}},
        {"set edtName \"a \"\"b\"\"\"", {"set", "edtName", "a \"b\""}},
        {"folder \"\"", {"folder", ""}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SplitScriptWords(QString::fromUtf8(c.Line)), c.Words) << c.Line;
    // A quote left open to the end of the line throws instead of returning a partial last word.
    EXPECT_THROW(SplitScriptWords(QStringLiteral("tick \"open")), EScriptError);
}

TEST(ScriptSteps, ParsesStepsWithTheirLines)
{
    const auto steps = ParseScript(QStringLiteral("# a comment\n\nOPEN Qel_Pos\n  period 2026-11-01 2026-11-30\nrun\n"));
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[0].Line, 3);
    EXPECT_EQ(steps[0].Verb, QStringLiteral("open"));
    EXPECT_EQ(steps[0].Args, QStringList{QStringLiteral("Qel_Pos")});
    EXPECT_EQ(steps[1].Args.size(), 2);
    EXPECT_EQ(steps[2].Where(), QStringLiteral("line 5 'run'"));
}

// Each script must throw, and the message must contain the expected text, which starts with the
// line number and the quoted line, then the reason; a word-splitting error keeps its own prefix
// after that.
TEST(ScriptSteps, RefusesBadStepsNamingTheLine)
{
    const struct {
        const char *Script;
        const char *Message;
    } cases[] = {
        {"open X\npress RepBtn", "line 2 'press RepBtn': unknown step"},
        {"open", "line 1 'open': wrong number of words"},
        {"period 2026-11-01", "wrong number of words"},
        {"run now", "wrong number of words"},
        {"mode print", "mode is show, save or email"},
        {"answer maybe", "answer is yes, no, cancel or ok"},
        {"tick \"a", "line 1 'tick \"a': SplitScriptWords: unclosed quote"},
    };
    for (const auto &c : cases) {
        try {
            ParseScript(QString::fromUtf8(c.Script));
            // Reached only when parsing did not throw, which fails the case.
            ADD_FAILURE() << c.Script;
        } catch (const EScriptError &e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.Message))) << e.message().toStdString();
        }
    }
}
