#pragma once
// The progress window of the form library and its interface IProgress_001.
// The window has a text, a bar and a Cancel button; Step processes pending
// events so that a click on Cancel is seen, and answers false once the user
// has cancelled. Releasing the last reference closes the window.

#include "rtl/Interface.h"

#include <QString>

inline constexpr const char *IID_IProgress_001 = "{15853CE5-EB9D-4B40-B83D-FBDA50F31795}";

class IProgress_001 : public virtual IInterface {
public:
    virtual void SetCaption(const QString &caption) = 0;           // 1
    virtual void SetText(const QString &text) = 0;                 // 2: the current step's text
    virtual void SetMax(int max) = 0;                              // 3
    virtual void Restart(const QString &text, int max) = 0;        // 4: a new (counting) text and total
    virtual void SetPosition(int position) = 0;                    // 5
    virtual bool Step(const QString &text) = 0;                    // 6: false when the user cancelled
    virtual bool Cancelled() = 0;                                  // 7

protected:
    ~IProgress_001() override = default;
};

#define DASTREL_EXPORT_PROGRESS __attribute__((visibility("default")))

// Opens a progress window. max 0 shows a busy bar; mode 5 (what the system
// passes) shows the Cancel button; mode 0 shows none.
DASTREL_EXPORT_PROGRESS void GetIProgressEx(TInterfacePtr<IProgress_001> &progress, const QString &caption, const QString &text, int max,
                    int mode);

// A line shown above the step's text by every progress window until it is
// changed: which report of how many a run builds now. Empty hides it.
DASTREL_EXPORT_PROGRESS void SetProgressRunLine(const QString &line);
