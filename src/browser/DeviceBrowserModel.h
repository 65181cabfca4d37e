#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QPixmap>
#include <QString>

// The places of the image browser: home, the standard folders and the mounted volumes (USB
// devices and optical discs with their icons), built once from the mount table and sysfs. Whether
// each place is a folder is found on threads of their own (a volume may be a share that stopped
// answering, a standard folder may lie on one): a place found to be no folder leaves the list then.
class DeviceBrowserModel : public QAbstractListModel
{
    Q_OBJECT

public:
    struct PlaceDescriptor {
        QString name;
        QString path;
        QPixmap icon;
    };

    // Reads the system's mount table and sysfs.
    explicit DeviceBrowserModel(QObject* parent = nullptr);
    // Reads the given mount table (mountinfo format) and sysfs root instead.
    DeviceBrowserModel(QObject* parent, QString const& mountInfoPath, QString const& sysRoot);

    int rowCount(QModelIndex const& parent = QModelIndex()) const override;
    QVariant data(QModelIndex const& index, int role = Qt::DisplayRole) const override;
    // Swallows mouse-wheel events of the watched combo box.
    bool eventFilter(QObject* watched, QEvent* event) override;

    QList<PlaceDescriptor> const& places() const { return m_places; }
    // Every place's look came back.
    bool checked() const { return m_unchecked == 0; }

signals:
    void placesChecked();

private:
    void build(QString const& mountInfoPath, QString const& sysRoot);

    void check(QString const& path);
    void heedCheck(QString const& path, bool folder);

    QList<PlaceDescriptor> m_places;
    int m_unchecked = 0;
};
