#pragma once
// Caption groups: the keys of the report dictionary that carry translated
// captions, one group per bit of a 28-bit mask. A report registers the groups
// it needs; each key becomes the dictionary field "res" + key with its text.
//
// The table of keys is data (uCaptionGroupKeys.inc). Some keys of a group are
// taken only when a sub-switch bit (8 group captions, 9 report totals, 10
// totals) is registered; a key several groups carry keeps the text of the
// group handled last. Each deliverable picks the key set it carries when it
// loads (every key by default).

#include <QString>

#include <functional>
#include <vector>

// When a key of a group is taken: always, or when the sub-switch bits are registered.
enum TCaptionSubSwitch : quint8 { scNone, scBit8, scBit10, scBit8And10, scBit9Or10 };

// Key sets that lack a key (bits of TCaptionKey::Lacking).
enum : quint8 {
    lkExportSet = 1, // QEL_ExportData and ComDBForm_QEL
    lkCardsSet = 2,  // Qel_Cards and Qel_Amount
};

// The key set a deliverable carries.
enum class TCaptionKeySet : quint8 {
    Full,       // Qel_Pos: every key
    ExportData, // QEL_ExportData, ComDBForm_QEL
    CardsAmount // Qel_Cards, Qel_Amount
};

struct TCaptionKey {
    quint8 Bit;            // the group; 0 for the ungrouped key handled on every call
    const char *Key;       // UTF-8
    TCaptionSubSwitch SubSwitch;
    const char *TextRule;  // a resource name or a build rule (see the table)
    quint8 Lacking;        // lk* bits of the key sets without this entry

    QString KeyName() const { return QString::fromUtf8(Key); }
    bool IsBuilt() const;  // the rule is more than one resource name
};

// The groups registered by every regional report: bits 0, 1 and 14.
inline constexpr quint32 DefaultCaptionGroups = 16387;
// The bits of the mask that are groups (0 to 27).
inline constexpr quint32 CaptionGroupBits = 0x0FFFFFFF;

// Every entry of every group, in handling order.
const std::vector<TCaptionKey> &CaptionKeyTable();

// The key set of this deliverable (library state of the deliverable).
TCaptionKeySet CaptionKeySet();
void SetCaptionKeySet(TCaptionKeySet set);
bool KeySetHas(TCaptionKeySet set, const TCaptionKey &key);

// The entries that ApplyCaptionGroups handles for Mask, in order: those of the
// groups in Mask whose sub-switch holds in Registered (the set of registered
// groups after the update), and the ungrouped key always; entries the
// deliverable's key set lacks are left out.
void ForEachCaptionKey(quint32 mask, quint32 registered, const std::function<void(const TCaptionKey &)> &action);

// A resource string by name in the user's language; tests replace it.
using TCaptionResLookup = std::function<QString(const QString &resName)>;

// The key's text at this moment: resource strings of the language package
// (or of Lookup), joined and lower-cased as its rule says, with Currency for
// $cur. An unknown resource name is an error (the table is checked by tests).
QString CaptionKeyText(const TCaptionKey &key, const QString &currency, const TCaptionResLookup &lookup = {});
