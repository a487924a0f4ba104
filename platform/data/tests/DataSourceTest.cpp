#include "TestData.h"

#include "data/DataSource.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace {

// A link that writes what it hears into a shared log, and may act on it.
class TLoggingLink : public TDataLink {
public:
    TLoggingLink(QString name, QStringList &log)
        : m_name(std::move(name)), m_log(log)
    {
    }
    std::function<void(TDataEvent)> OnEvent;

    void DataEvent(TDataEvent event, TField *field) override
    {
        m_log << QStringLiteral("%1:%2:%3").arg(m_name).arg(int(event)).arg(field ? field->FieldName() : QString());
        if (OnEvent)
            OnEvent(event);
    }

private:
    QString m_name;
    QStringList &m_log;
};

QString Heard(const char *who, TDataEvent event, const char *field = "")
{
    return QStringLiteral("%1:%2:%3").arg(QLatin1String(who)).arg(int(event)).arg(QLatin1String(field));
}

} // namespace

// Links hear every notification in the order they were added, before the
// receivers of the source's signal, and only while the source is enabled.
TEST(DataSourceLinks, HearEveryEventInOrderBeforeTheSignal)
{
    auto ds = MakeSample();
    TDataSource source;
    source.SetDataSet(ds.get());
    QStringList log;
    TLoggingLink first(QStringLiteral("first"), log), second(QStringLiteral("second"), log);
    source.AddLink(&first);
    source.AddLink(&second);
    source.AddLink(&first); // once only
    QObject::connect(&source, &TDataSource::dataEvent, [&log](TDataEvent event, TField *field) {
        log << QStringLiteral("signal:%1:%2").arg(int(event)).arg(field ? field->FieldName() : QString());
    });

    ds->SetRecNo(3);
    ASSERT_TRUE(ds->WriteCurrentValue(ds->FieldByName(QStringLiteral("RCHECK")), QStringLiteral("+")));
    QStringList heard;
    const std::pair<TDataEvent, const char *> events[] = {{deDataSetScroll, ""}, {deUpdateState, ""},
                                                          {deFieldChange, "RCHECK"}, {deUpdateRecord, ""},
                                                          {deUpdateState, ""}, {deRecordChange, "RCHECK"}};
    for (const auto &[event, field] : events)
        heard << Heard("first", event, field) << Heard("second", event, field) << Heard("signal", event, field);
    EXPECT_EQ(log, heard);

    log.clear();
    source.SetEnabled(false);
    ds->SetRecNo(1);
    source.SetEnabled(true);
    EXPECT_EQ(log, QStringList({Heard("first", deUpdateState), Heard("second", deUpdateState),
                                Heard("signal", deUpdateState), Heard("first", deDataSetChange),
                                Heard("second", deDataSetChange), Heard("signal", deDataSetChange),
                                Heard("first", deUpdateState), Heard("second", deUpdateState),
                                Heard("signal", deUpdateState), Heard("first", deDataSetChange),
                                Heard("second", deDataSetChange), Heard("signal", deDataSetChange)}))
        << "a disabled source tells nothing of the move; switching it tells the state and the rows";

    log.clear();
    ds->DisableControls();
    ds->SetRecNo(2);
    ds->Close();
    ds->Open();
    ds->EnableControls();
    EXPECT_EQ(log, QStringList({Heard("first", deUpdateState), Heard("second", deUpdateState),
                                Heard("signal", deUpdateState), Heard("first", deDataSetChange),
                                Heard("second", deDataSetChange), Heard("signal", deDataSetChange)}))
        << "controls back on: one state and one rows change";

    log.clear();
    source.RemoveLink(&second);
    source.SetDataSet(nullptr);
    ds->SetRecNo(4);
    EXPECT_TRUE(log.isEmpty()) << "a source without its data set hears nothing of it";
    source.SetDataSet(ds.get());
    log.clear();
    ds->SetRecNo(5);
    EXPECT_EQ(log, QStringList({Heard("first", deDataSetScroll), Heard("signal", deDataSetScroll)}));
}

// A link removed while an event goes round is not called any more; one added
// hears the next event; the data set tells a source unlinked meanwhile
// nothing more.
TEST(DataSourceLinks, LinksAddedOrRemovedWhileAnEventGoesRound)
{
    auto ds = MakeSample();
    TDataSource source, other;
    source.SetDataSet(ds.get());
    other.SetDataSet(ds.get());
    QStringList log;
    TLoggingLink remover(QStringLiteral("remover"), log), removed(QStringLiteral("removed"), log),
        added(QStringLiteral("added"), log), onOther(QStringLiteral("other"), log);
    source.AddLink(&remover);
    source.AddLink(&removed);
    other.AddLink(&onOther);
    remover.OnEvent = [&](TDataEvent) {
        source.RemoveLink(&removed);
        source.AddLink(&added);
        other.SetDataSet(nullptr);
    };
    ds->SetRecNo(2);
    EXPECT_EQ(log, QStringList({Heard("remover", deDataSetScroll)}));
    log.clear();
    remover.OnEvent = nullptr;
    ds->SetRecNo(3);
    EXPECT_EQ(log, QStringList({Heard("remover", deDataSetScroll), Heard("added", deDataSetScroll)}));

    // A link that removes itself while its own event goes round.
    log.clear();
    auto going = std::make_unique<TLoggingLink>(QStringLiteral("going"), log);
    source.AddLink(going.get());
    going->OnEvent = [&](TDataEvent) { source.RemoveLink(going.get()); };
    ds->SetRecNo(4);
    going.reset();
    ds->SetRecNo(5);
    EXPECT_EQ(log, QStringList({Heard("remover", deDataSetScroll), Heard("added", deDataSetScroll),
                                Heard("going", deDataSetScroll), Heard("remover", deDataSetScroll),
                                Heard("added", deDataSetScroll)}));
}

// A move's ends (Bof, Eof) are what they will be when the move is told: a
// link that reads them at the scroll sees the row it was moved to.
TEST(DataSourceLinks, ScrollIsToldWithTheEndsOfTheRowMovedTo)
{
    struct TMove {
        const char *what;
        std::function<void(TDataSet &)> move;
        bool bof, eof;
    };
    const TMove moves[] = {
        {"last", [](TDataSet &ds) { ds.Last(); }, false, true},
        {"first", [](TDataSet &ds) { ds.First(); }, true, false},
        {"record number", [](TDataSet &ds) { ds.SetRecNo(3); }, false, false},
        {"last again", [](TDataSet &ds) { ds.Last(); }, false, true},
        {"located", [](TDataSet &ds) { ds.Locate(QStringLiteral("ID"), 2, {}); }, false, false},
    };
    auto ds = MakeSample();
    TDataSource source;
    source.SetDataSet(ds.get());
    QStringList log;
    TLoggingLink link(QStringLiteral("link"), log);
    source.AddLink(&link);
    bool bof = false, eof = false;
    link.OnEvent = [&](TDataEvent event) {
        if (event == deDataSetScroll) {
            bof = ds->Bof();
            eof = ds->Eof();
        }
    };
    for (const TMove &move : moves) {
        move.move(*ds);
        EXPECT_EQ(bof, move.bof) << move.what;
        EXPECT_EQ(eof, move.eof) << move.what;
        EXPECT_EQ(ds->Bof(), move.bof) << move.what;
        EXPECT_EQ(ds->Eof(), move.eof) << move.what;
    }
}

// A link may free the source it hears (a window closed by what it heard):
// the rest of the event is dropped there, and the data set goes on telling
// its other sources.
TEST(DataSourceLinks, ALinkMayFreeTheSourceItHears)
{
    auto ds = MakeSample();
    auto doomed = std::make_unique<TDataSource>();
    TDataSource other;
    doomed->SetDataSet(ds.get());
    other.SetDataSet(ds.get());
    QStringList log;
    TLoggingLink freeing(QStringLiteral("freeing"), log), after(QStringLiteral("after"), log),
        onOther(QStringLiteral("other"), log);
    doomed->AddLink(&freeing);
    doomed->AddLink(&after);
    other.AddLink(&onOther);
    int heardBySignal = 0;
    QObject::connect(doomed.get(), &TDataSource::dataEvent, [&heardBySignal] { ++heardBySignal; });
    freeing.OnEvent = [&doomed](TDataEvent) { doomed.reset(); };
    ds->SetRecNo(2);
    EXPECT_EQ(doomed, nullptr);
    EXPECT_EQ(heardBySignal, 0);
    EXPECT_EQ(log, QStringList({Heard("freeing", deDataSetScroll), Heard("other", deDataSetScroll)}));

    log.clear();
    ds->SetRecNo(3);
    EXPECT_EQ(log, QStringList({Heard("other", deDataSetScroll)}));
}

// A data set freed while several sources show it tells every one of them,
// each once, that it shows none now (a grid drops its rows then).
TEST(DataSourceLinks, FreedDataSetIsToldToEverySource)
{
    auto ds = MakeSample();
    std::vector<std::unique_ptr<TDataSource>> sources;
    std::vector<int> told(4, 0);
    for (size_t i = 0; i < told.size(); ++i) {
        sources.push_back(std::make_unique<TDataSource>());
        sources.back()->SetDataSet(ds.get());
        QObject::connect(sources.back().get(), &TDataSource::dataSetReplaced, [&told, i](TDataSet *now) {
            if (!now)
                ++told[i];
        });
    }
    ds.reset();
    EXPECT_EQ(told, std::vector<int>(4, 1));
}
