#pragma once
// TStrings: an indexed list of texts, each with an attached value (Delphi's
// Objects[i], here a QVariant). Controls expose their items and lines as a
// TStrings bound to the widget; TStringList keeps them in memory.

#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

class TStrings {
public:
    virtual ~TStrings();

    virtual int Count() const = 0;
    virtual QString Get(int index) const = 0;
    virtual void Put(int index, const QString &text) = 0;
    virtual QVariant GetObject(int index) const = 0;
    virtual void PutObject(int index, const QVariant &object) = 0;
    virtual void Insert(int index, const QString &text, const QVariant &object = QVariant()) = 0;
    virtual void Delete(int index) = 0;
    virtual void Clear() = 0;
    virtual void BeginUpdate() {}
    virtual void EndUpdate() {}

    QString Strings(int index) const { return Get(index); }
    QString operator[](int index) const { return Get(index); }
    QVariant Objects(int index) const { return GetObject(index); }
    int Add(const QString &text) { return AddObject(text, QVariant()); }
    int AddObject(const QString &text, const QVariant &object);
    // Index of the first text equal without case, or -1.
    int IndexOf(const QString &text) const;
    int IndexOfObject(const QVariant &object) const;
    bool IsEmpty() const { return Count() == 0; }

    QStringList ToStringList() const;
    // Replaces the whole content.
    void Assign(const QStringList &texts);
    void Assign(const TStrings &source);
    // The texts one a line ("\n" between them; "\r\n" and "\r" split on input).
    QString Text() const;
    void SetText(const QString &text);
    QString CommaText() const;

protected:
    void checkIndex(int index, const char *operation) const;
};

class TStringList : public TStrings {
public:
    TStringList() = default;
    explicit TStringList(const QStringList &texts);

    int Count() const override { return static_cast<int>(m_items.size()); }
    QString Get(int index) const override;
    void Put(int index, const QString &text) override;
    QVariant GetObject(int index) const override;
    void PutObject(int index, const QVariant &object) override;
    void Insert(int index, const QString &text, const QVariant &object = QVariant()) override;
    void Delete(int index) override;
    void Clear() override { m_items.clear(); }

private:
    struct Item {
        QString text;
        QVariant object;
    };
    std::vector<Item> m_items;
};
