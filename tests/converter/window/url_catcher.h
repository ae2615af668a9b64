#pragma once
// Catches the URLs the program asks the desktop to open, for the lifetime of
// the object.
//
//   UrlCatcher urls;  ...click the logo...;  QCOMPARE(urls.urls.size(), 1);
#include <QDesktopServices>
#include <QList>
#include <QObject>
#include <QUrl>

namespace convtaux::test {

class UrlCatcher : public QObject {
    Q_OBJECT
public:
    UrlCatcher()
    {
        for (const char *scheme : {"file", "http", "https"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "Open");
    }
    ~UrlCatcher() override
    {
        for (const char *scheme : {"file", "http", "https"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    QList<QUrl> urls;
public slots:
    void Open(const QUrl &url) { urls.append(url); }
};

} // namespace convtaux::test
