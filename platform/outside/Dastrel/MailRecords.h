#pragma once
// The records handed to the mail sender and the sending dialog: the SMTP
// connection, the common message data and the per-recipient message data.

#include <QString>

struct TSMTPConnectInfo {
    QString Host;
    int Port = 25;
    bool UseAuth = false;
    QString User;
    QString Password; // never logged or shown
    QString Mailer;
};

struct TEMailMessageComInfo {
    QString Charset = QStringLiteral("Windows-1251");
    QString FromAddress;
    QString SenderName;
    QString SenderFirm;
    bool ComFlag = false;
};

struct TEMailMessageToInfo {
    QString ToAddress;
    QString CopyAddress;
    QString ToReserve;
    QString Subject;
    QString Body;
};
