// ComDBForm_QEL.so as the host loads it: by full path from the host folder,
// under its own name or under another one.

#include "ServerSessionTest.h"

#include "uParamDMInt.h"
#include "uParams.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <dlfcn.h>

namespace {

// The full path of the library in the host folder, which is fixed when the tests are built.
QString LibraryPath()
{
    return QDir(QStringLiteral(QEL_TEST_HOST_DIR)).filePath(QStringLiteral("ComDBForm_QEL.so"));
}

// Must match, character for character, the text CheckOwnFileName shows.
const QString kNameWarning = QStringLiteral("Класс TQEL_ParamsDM - может использоваться только в ComDBForm_QEL.so !");

// One loaded copy of the library, unloaded at the end of the scope.
class TLoadedLibrary {
public:
    // RTLD_NOW resolves every symbol when the library loads, so a missing one fails here.
    // RTLD_LOCAL keeps each loaded copy's symbols to itself.
    explicit TLoadedLibrary(const QString &path)
        : m_handle(dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL))
    {
    }
    ~TLoadedLibrary() { Unload(); }
    TLoadedLibrary(const TLoadedLibrary &) = delete;
    TLoadedLibrary &operator=(const TLoadedLibrary &) = delete;

    bool Loaded() const { return m_handle != nullptr; }
    // std::exchange clears the handle before dlclose, so a later Unload or the destructor does
    // nothing.
    void Unload()
    {
        if (m_handle)
            dlclose(std::exchange(m_handle, nullptr));
    }
    template <typename T>
    T Symbol(const char *name) const
    {
        return reinterpret_cast<T>(dlsym(m_handle, name));
    }

private:
    void *m_handle;
};

using TServiceList = const char *const *(*)();

class ComDBFormLoadTest : public ServerSessionTest {};

// Loaded under its own name, the library shows no box. GetServiceList returns the same static
// array on every call: one identifier, then nullptr.
TEST_F(ComDBFormLoadTest, LoadsFromTheHostFolderAndGivesItsServiceId)
{
    TLoadedLibrary library(LibraryPath());
    ASSERT_TRUE(library.Loaded()) << dlerror();
    EXPECT_EQ(m_sink.Count(), 0);
    const auto serviceList = library.Symbol<TServiceList>("GetServiceList");
    ASSERT_NE(serviceList, nullptr);
    const char *const *list = serviceList();
    EXPECT_EQ(list, serviceList());
    ASSERT_NE(list[0], nullptr);
    EXPECT_STREQ(list[0], "FF0499BB-A10C-485E-AD76-59B5DEE665E7");
    EXPECT_EQ(list[1], nullptr);
}

TEST_F(ComDBFormLoadTest, CopyUnderAnotherNameWarnsOnceAndWorks)
{
    struct TCase {
        const char *FileName;
        int Boxes;
    };
    // The copy's name differs from the library's only in letter case, so no box is shown; the
    // comparison ignores case.
    for (const TCase &c : {TCase{"ComDBForm_Copy.so", 1}, TCase{"comdbform_qel.SO", 0}}) {
        m_sink.Clear();
        QTemporaryDir dir;
        const QString copy = dir.filePath(QLatin1String(c.FileName));
        ASSERT_TRUE(QFile::copy(LibraryPath(), copy));
        TLoadedLibrary library(copy);
        ASSERT_TRUE(library.Loaded()) << dlerror();
        ASSERT_EQ(m_sink.Count(), c.Boxes) << c.FileName;
        if (c.Boxes) {
            EXPECT_EQ(m_sink.Last().Text, kNameWarning);
            // The box's caption is the copy's file name without its folder.
            EXPECT_EQ(m_sink.Last().Caption, QLatin1String(c.FileName));
            EXPECT_EQ(m_sink.Last().Icon, TMsgIcon::Error);
        }
        const auto entry = library.Symbol<TGetIntParamDMExport>(GetIntParamDMExportName);
        ASSERT_NE(entry, nullptr);
        IParamDM *raw = nullptr;
        ASSERT_TRUE(entry(&raw, m_session.get(), kSchema));
        // Adopt takes over the reference the export put into raw.
        IParamDMPtr module = IParamDMPtr::Adopt(raw);
        EXPECT_EQ(module->ParamByName(QStringLiteral("STUB"))->GetAsString(), QStringLiteral("0"));
        module.reset();
        // Using the module shows no further box, so the warning appears once per load.
        EXPECT_EQ(m_sink.Count(), c.Boxes);
    }
}

// The library keeps its own reference to the cached module. Dropping the caller's reference leaves
// the module alive, and unloading the library destroys it exactly once.
TEST_F(ComDBFormLoadTest, UnloadingFreesTheCachedModuleOnce)
{
    TLoadedLibrary library(LibraryPath());
    ASSERT_TRUE(library.Loaded()) << dlerror();
    const auto entry = library.Symbol<TGetIntParamDMExport>(GetIntParamDMExportName);
    ASSERT_NE(entry, nullptr);
    IParamDM *raw = nullptr;
    ASSERT_TRUE(entry(&raw, m_session.get(), kSchema));
    IParamDMPtr module = IParamDMPtr::Adopt(raw);
    int destroyed = 0;
    // Counts the destroyed signal of the module's QObject.
    QObject::connect(module->GetParamsDM(), &QObject::destroyed, [&destroyed] { ++destroyed; });
    module.reset();
    EXPECT_EQ(destroyed, 0); // the library still holds it
    library.Unload();
    EXPECT_EQ(destroyed, 1);
}

} // namespace
