/*
 * Writes and reads the frames passed between the program and the picture reader process. Each
 * frame is a QDataStream fixed at the Qt_6_4 layout, so both sides lay out every field the same
 * way. Every frame opens with a tag and the protocol version. Requests and answers share one tag,
 * while claims and leads each have their own, so an answer's decode refuses a claim or lead frame
 * and the reverse. Fields are read in the order they were written, and each decode checks the
 * stream's status before trusting what it read.
 */
#include "io/picture/PictureRequest.h"

#include <QDataStream>
#include <QIODevice>

#include <algorithm>

namespace {

// Marks a frame of either side; the layout's version follows it.
constexpr quint32 protocolTag = 0x56595231; // "VYR1"
// Marks a claim, which no answer's decode takes for an answer.
constexpr quint32 claimTag = 0x56595243; // "VYRC"
// Marks a lead, likewise.
constexpr quint32 leadTag = 0x5659524c; // "VYRL"

} // namespace

// Reads only the tag and version, so it serves requests and answers alike; a claim or lead frame,
// or one too short for both fields, gives 0.
quint32 PictureRequest::versionOf(const QByteArray& frame)
{
    QDataStream stream(frame);
    stream.setVersion(QDataStream::Qt_6_4);
    quint32 tag = 0;
    quint32 version = 0;
    stream >> tag >> version;
    return stream.status() == QDataStream::Ok && tag == protocolTag ? version : 0;
}

QByteArray PictureRequest::encode() const
{
    QByteArray out;
    QDataStream stream(&out, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_6_4);
    // Decode reads these fields in exactly this order; adding, moving or retyping one changes the
    // layout, which protocolVersion must follow.
    stream << protocolTag << PictureRequest::protocolVersion << qint32(kind) << path << bytes << suffix << format << wanted << fitInto << pixelCap << heldMounts;
    return out;
}

bool PictureRequest::decode(const QByteArray& bytes, PictureRequest* request)
{
    QDataStream stream(bytes);
    stream.setVersion(QDataStream::Qt_6_4);
    quint32 tag = 0;
    quint32 version = 0;
    qint32 kind = 0;
    stream >> tag >> version >> kind >> request->path >> request->bytes >> request->suffix >> request->format
        >> request->wanted >> request->fitInto >> request->pixelCap >> request->heldMounts;
    // All fields are read before a single check, since a frame cut short leaves the stream's
    // status other than Ok. Kind must lie within the enum, 1 (Layers) to 6 (Thumbnail), so 0 or 7
    // is refused.
    if (stream.status() != QDataStream::Ok || tag != protocolTag || version != protocolVersion
        || kind < qint32(Kind::Layers)
        || kind > qint32(Kind::Thumbnail))
        return false;
    request->kind = Kind(kind);
    return true;
}

QByteArray PictureReply::encode() const
{
    QByteArray out;
    QDataStream stream(&out, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_6_4);
    stream << protocolTag << PictureRequest::protocolVersion << ok << reason << fullSize << dpi << dataBytes << heldBack
           << qint32(layers.size());
    for (const Layer& layer : layers)
        stream << layer.rect << layer.size << layer.bytesPerLine << layer.offset << layer.alpha << layer.premultiplied;
    return out;
}

bool PictureReply::decode(const QByteArray& bytes, PictureReply* reply)
{
    QDataStream stream(bytes);
    stream.setVersion(QDataStream::Qt_6_4);
    quint32 tag = 0;
    quint32 version = 0;
    qint32 count = 0;
    stream >> tag >> version >> reply->ok >> reply->reason >> reply->fullSize >> reply->dpi >> reply->dataBytes >> reply->heldBack
        >> count;
    // A file holds at most 65536 images; an answer that says more is no answer.
    if (stream.status() != QDataStream::Ok || tag != protocolTag || version != PictureRequest::protocolVersion
        || count < 0 || count > 65536)
        return false;
    // Layers start empty, so a reply decoded into twice holds only this frame's layers.
    reply->layers.clear();
    for (qint32 i = 0; i < count; ++i) {
        Layer layer;
        stream >> layer.rect >> layer.size >> layer.bytesPerLine >> layer.offset >> layer.alpha >> layer.premultiplied;
        // A count larger than the layers the frame carries fails here: with a count of 3 and two
        // layers' bytes, the third read sets the status and the whole frame is refused.
        if (stream.status() != QDataStream::Ok)
            return false;
        reply->layers.append(layer);
    }
    return true;
}

QByteArray PictureReply::encodeClaim(qint64 pixels)
{
    QByteArray out;
    QDataStream stream(&out, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_6_4);
    stream << claimTag << PictureRequest::protocolVersion << pixels;
    return out;
}

bool PictureReply::decodeClaim(const QByteArray& frame, qint64* pixels)
{
    QDataStream stream(frame);
    stream.setVersion(QDataStream::Qt_6_4);
    quint32 tag = 0;
    quint32 version = 0;
    qint64 claimed = 0;
    stream >> tag >> version >> claimed;
    // Unlike an answer, a claim must end exactly where its fields do, so trailing bytes refuse it;
    // a negative pixel count is then taken as 0.
    if (stream.status() != QDataStream::Ok || tag != claimTag || version != PictureRequest::protocolVersion
        || !stream.atEnd())
        return false;
    *pixels = std::max<qint64>(0, claimed);
    return true;
}

QByteArray PictureReply::encodeLead(const QByteArray& mountId, const QByteArray& name)
{
    QByteArray out;
    QDataStream stream(&out, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_6_4);
    stream << leadTag << PictureRequest::protocolVersion << mountId << name;
    return out;
}

// Only whether the frame parses as a lead; the mount id and name are thrown away.
bool PictureReply::isLead(const QByteArray& frame)
{
    QByteArray mountId;
    QByteArray name;
    return decodeLead(frame, &mountId, &name);
}

bool PictureReply::decodeLead(const QByteArray& frame, QByteArray* mountId, QByteArray* name)
{
    QDataStream stream(frame);
    stream.setVersion(QDataStream::Qt_6_4);
    quint32 tag = 0;
    quint32 version = 0;
    QByteArray id;
    QByteArray named;
    stream >> tag >> version >> id >> named;
    // As with a claim, any bytes left after the name mean the frame is no lead.
    if (stream.status() != QDataStream::Ok || tag != leadTag || version != PictureRequest::protocolVersion
        || !stream.atEnd())
        return false;
    *mountId = id;
    *name = named;
    return true;
}
