// The address list behind the e-mail dialogs: comma text, cleaning, the room
// left and the add, change, delete and swap steps.

#include "uEMailAddressList.h"

#include <gtest/gtest.h>

namespace {

// Builds a string exactly `length` characters long, padded in front with `ch`. For example,
// Fill(45, 'a', "@x.ru") gives 40 a's followed by "@x.ru".
QString Fill(int length, QChar ch, const QString &domain)
{
    return QString(length - static_cast<int>(domain.size()), ch) + domain;
}

TEST(EMailAddressListTest, CommaTextIsReadAndWrittenAsTheStoredColumnHoldsIt)
{
    struct Case {
        QString Text;
        QStringList Entries;
    };
    // Blanks and commas both separate entries, blanks around an entry are dropped, and double
    // quotes group an entry. Inside quotes, a doubled quote stands for one quote character.
    const Case cases[] = {
        {QString(), {}},
        {QStringLiteral("  a@x.ru  "), {QStringLiteral("a@x.ru")}},
        {QStringLiteral("a@x.ru, b@y.ru"), {QStringLiteral("a@x.ru"), QStringLiteral("b@y.ru")}},
        {QStringLiteral("a@x.ru b@y.ru,c@z.ru"), {QStringLiteral("a@x.ru"), QStringLiteral("b@y.ru"), QStringLiteral("c@z.ru")}},
        {QStringLiteral("\"a b\",\"c\"\"d\""), {QStringLiteral("a b"), QStringLiteral("c\"d")}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(TEMailAddressList::ReadCommaText(c.Text), c.Entries) << c.Text.toStdString();
        // Joining the entries and reading them back must give the same list, quoted entries
        // included.
        EXPECT_EQ(TEMailAddressList::ReadCommaText(TEMailAddressList::JoinCommaText(c.Entries)), c.Entries);
    }
    // Joining puts no blank after the comma.
    EXPECT_EQ(TEMailAddressList::JoinCommaText({QStringLiteral("a@x.ru"), QStringLiteral("b@y.ru")}),
              QStringLiteral("a@x.ru,b@y.ru"));
}

TEST(EMailAddressListTest, CleaningRemovesForbiddenCharactersAndBlanks)
{
    // Commas, blanks, CR/LF and each listed punctuation character are removed. A semicolon is
    // kept, so " , ; " cleans to ";". Text of blanks only cleans to an empty string.
    const QPair<QString, QString> cases[] = {
        {QStringLiteral("  a@x.ru  "), QStringLiteral("a@x.ru")},
        {QStringLiteral("iv an@x.ru"), QStringLiteral("ivan@x.ru")},
        {QStringLiteral("iv,an@x.ru"), QStringLiteral("ivan@x.ru")},
        {QStringLiteral("a\"*/:<>?[\\]|\r\nb@x.ru"), QStringLiteral("ab@x.ru")},
        {QStringLiteral(" , ; "), QStringLiteral(";")},
        {QStringLiteral("  "), QString()},
    };
    for (const auto &[typed, cleaned] : cases)
        EXPECT_EQ(TEMailAddressList::CleanAddress(typed), cleaned) << typed.toStdString();
}

TEST(EMailAddressListTest, TwoAddressesInOneTextAreRecognised)
{
    const QPair<QString, bool> cases[] = {
        {QStringLiteral("a@x.ru, b@y.ru"), true}, {QStringLiteral("a@x.ru,b@y.ru"), true},
        {QStringLiteral("a@x.ru\r\nb@y.ru"), true}, {QStringLiteral("a@x.ru b@y.ru"), true},
        {QStringLiteral("iv an@x.ru"), false},     {QStringLiteral("a@x.ru, ivan"), false},
        {QStringLiteral("a@@x.ru"), false},        {QString(), false},
    };
    for (const auto &[text, several] : cases)
        EXPECT_EQ(TEMailAddressList::HoldsSeveralAddresses(text), several) << text.toStdString();
}

TEST(EMailAddressListTest, RoomLeftUnderTheLimit)
{
    // 45 + 1 + 49 = 95 characters stored.
    const QStringList stored = {Fill(45, u'a', QStringLiteral("@x.ru")), Fill(49, u'b', QStringLiteral("@y.ru"))};
    TEMailAddressList list;
    list.SetLimit(100);
    list.SetLines(stored);
    ASSERT_EQ(list.CommaText().size(), 95);
    // 100 minus the 95 characters stored, minus one for the separating comma, leaves 4.
    EXPECT_EQ(list.GetDiffSize(), 4) << "the separating comma takes one";
    // "c@zz" takes exactly the 4 characters left, so the list becomes full with no room remaining.
    list.Add(QStringLiteral("c@zz"), 4);
    EXPECT_TRUE(list.Full());
    EXPECT_EQ(list.GetDiffSize(), 0);

    list.SetLines(stored);
    list.SetFull(false);
    // "c@z" uses 3 of the 4 characters, so the list is not full. The new third line at index 2
    // becomes selected.
    list.Add(QStringLiteral("c@z"), 4);
    EXPECT_FALSE(list.Full());
    EXPECT_EQ(list.Selected(), 2);

    // A single 100-character address uses the whole limit.
    list.SetLines({Fill(100, u'a', QStringLiteral("@x.ru"))});
    EXPECT_EQ(list.GetDiffSize(), 0);
    list.SetLines({});
    EXPECT_EQ(list.GetDiffSize(), 100) << "no comma before the first address";
    list.SetLimit(0);
    list.SetLines({QStringLiteral("a@x.ru")});
    EXPECT_EQ(list.GetDiffSize(), 0) << "never below zero";
}

TEST(EMailAddressListTest, AddChangeDeleteAndSwap)
{
    TEMailAddressList list;
    list.SetLimit(100);
    list.SetLines({QStringLiteral("a@x.ru"), QStringLiteral("b@y.ru"), QStringLiteral("c@z.ru")});

    list.Add(QStringLiteral(" b@y.ru "), 50);
    EXPECT_EQ(list.Count(), 3) << "an address already listed is only selected";
    EXPECT_EQ(list.Selected(), 1);
    list.Add(QStringLiteral(" "), 50);
    EXPECT_EQ(list.Count(), 3);

    list.SetSelected(0);
    list.Change(QStringLiteral("c@z.ru"), 50);
    EXPECT_EQ(list.Lines(), (QStringList{QStringLiteral("a@x.ru"), QStringLiteral("b@y.ru"), QStringLiteral("c@z.ru")}));
    EXPECT_EQ(list.Selected(), 2);

    list.SetSelected(0);
    list.Change(QStringLiteral("d@w.ru"), 50);
    EXPECT_EQ(list.Lines().at(0), QStringLiteral("d@w.ru"));

    list.SetSelected(2);
    // Changing a line to empty text deletes it.
    list.Change(QString(), 50);
    EXPECT_EQ(list.Lines(), (QStringList{QStringLiteral("d@w.ru"), QStringLiteral("b@y.ru")}));
    EXPECT_EQ(list.Selected(), 1) << "the last line after deleting the last";

    list.SetSelected(0);
    // Swaps the selected line with index 1. Swap(5) is out of range and leaves the lines
    // unchanged.
    list.Swap(1);
    EXPECT_EQ(list.Lines(), (QStringList{QStringLiteral("b@y.ru"), QStringLiteral("d@w.ru")}));
    list.Swap(5);
    EXPECT_EQ(list.Lines(), (QStringList{QStringLiteral("b@y.ru"), QStringLiteral("d@w.ru")}));

    list.SetSelected(0);
    // After deleting index 0 of two lines, the selection stays at 0. Deleting the only remaining
    // line leaves no selection (-1).
    list.DeleteSelected();
    EXPECT_EQ(list.Selected(), 0);
    list.DeleteSelected();
    EXPECT_EQ(list.Selected(), -1);
    EXPECT_EQ(list.Count(), 0);
}

} // namespace
