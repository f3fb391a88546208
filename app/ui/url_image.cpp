/*
 * Fetches a picture, holds it to limits on time, bytes and dimensions, and paints it cropped into
 * a rounded box. setUrl() starts a request or refuses the address; data collects in bytes_ through
 * the reply's signals, and a request ends with stop() followed by settle(), which sets the state
 * and emits settled. A widget has at most one current reply, in reply_. scaled_ caches the picture
 * as painted and is emptied when the picture or the size changes.
 */
#include "ui/url_image.h"

#include "theme/app_theme.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

namespace {

constexpr int kPictureMaxRedirects = 3;
constexpr int kPictureMaxSide = 8192;
constexpr int kPictureDecodeLimitMb = 128;

// One manager for every picture, apart from the server client's: it carries no token, no
// credentials and keeps no cookies.
QNetworkAccessManager& pictureManager() {
  // The application object owns the manager, and the QPointer turns null when it is deleted, so a
  // later call makes a new one instead of using a dangling pointer.
  static QPointer<QNetworkAccessManager> manager;
  if (!manager) {
    manager = new QNetworkAccessManager(QCoreApplication::instance());
    manager->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
  }
  return *manager;
}

QImage decoded(QByteArray bytes) {
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  reader.setAllocationLimit(kPictureDecodeLimitMb);
  const QSize size = reader.size();
  // The size comes from the picture's header, so an oversized one is refused before its pixels are
  // decoded. A format that tells no size goes on to the allocation limit. A null image means
  // failure to the caller.
  if (size.isValid() && (size.width() > kPictureMaxSide || size.height() > kPictureMaxSide)) return {};
  return reader.read();
}

}  // namespace

UrlImage::UrlImage(QSize size, int radius, QWidget* parent, double widestShare)
    : QWidget(parent), base_(size), radius_(radius), widestShare_(qMax(1.0, widestShare)), timer_(new QTimer(this)) {
  setFixedSize(size);
  timer_->setSingleShot(true);
  connect(timer_, &QTimer::timeout, this, [this] {
    stop();
    settle(State::broken);
  });
}

UrlImage::~UrlImage() { stop(); }

bool UrlImage::isLoadable(const QUrl& url) {
  const QString scheme = url.scheme().toLower();
  return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
         !url.host().isEmpty();
}

void UrlImage::setUrl(const QString& address) {
  const QString trimmed = address.trimmed();
  // Setting a broken address again does not retry it. An empty address in state none does pass, so
  // a change of missingShowsBroken_ can still take effect.
  if (trimmed == address_ && state_ != State::none) return;
  stop();
  address_ = trimmed;
  image_ = {};
  scaled_ = {};
  // Undoes the widening settle() may have done for the previous picture.
  setFixedSize(base_);
  if (trimmed.isEmpty() && !missingShowsBroken_) {
    state_ = State::none;
    update();
    return;
  }
  const QUrl url(trimmed, QUrl::StrictMode);
  if (!isLoadable(url)) {
    // Queued, so a caller can connect to settled after setting the address.
    state_ = State::loading;
    QTimer::singleShot(0, this, [this, trimmed] {
      // Another address may have been set before this runs; then this result no longer counts.
      if (address_ == trimmed && state_ == State::loading && !reply_) settle(State::broken);
    });
    update();
    return;
  }
  QNetworkRequest request(url);
  request.setMaximumRedirectsAllowed(kPictureMaxRedirects);
  request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
  request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
  request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
  request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
  state_ = State::loading;
  bytes_.clear();
  reply_ = pictureManager().get(request);
  QNetworkReply* reply = reply_;
  connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] {
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    // Refuses by the announced length before the body is fetched. The header may be absent, so the
    // bytes that arrive are counted too.
    if (length.isValid() && length.toLongLong() > kMaxBytes) {
      stop();
      settle(State::broken);
    }
  });
  connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
    // Checked before reading, so bytes_ is not grown past the limit.
    if (bytes_.size() + reply->bytesAvailable() > kMaxBytes) {
      stop();
      settle(State::broken);
      return;
    }
    bytes_ += reply->readAll();
  });
  connect(reply, &QNetworkReply::finished, this, &UrlImage::onFinished);
  // Started once per request and not renewed by arriving data, so it limits the whole load.
  timer_->start(timeoutMs_);
  update();
}

void UrlImage::onFinished() {
  QNetworkReply* reply = reply_;
  if (!reply) return;
  const bool failed = reply->error() != QNetworkReply::NoError;
  if (!failed) {
    if (bytes_.size() + reply->bytesAvailable() > kMaxBytes) {
      stop();
      settle(State::broken);
      return;
    }
    bytes_ += reply->readAll();
  }
  // Taken out first, because stop() clears bytes_.
  QByteArray bytes = std::exchange(bytes_, {});
  stop();
  if (failed) return settle(State::broken);
  QImage image = decoded(std::move(bytes));
  if (image.isNull()) return settle(State::broken);
  settle(State::shown, std::move(image));
}

void UrlImage::stop() {
  timer_->stop();
  bytes_.clear();
  if (!reply_) return;
  QNetworkReply* reply = reply_;
  // abort() can emit finished at once, so reply_ is cleared and the signals are cut before it;
  // otherwise onFinished() would run in the middle of stopping. deleteLater() is needed because
  // stop() is also called from the reply's own signals.
  reply_ = nullptr;
  reply->disconnect(this);
  reply->abort();
  reply->deleteLater();
}

void UrlImage::settle(State state, QImage image) {
  state_ = state;
  image_ = std::move(image);
  scaled_ = {};
  if (state == State::shown && widestShare_ > 1.0 && image_.height() > 0) {
    // With a base height of 100 and widestShare_ 1.5, a picture of 400 by 200 has share 2.0,
    // bounded to 1.5, and gets a box of 150 by 100. An upright picture gets a square.
    const double share = qBound(1.0, double(image_.width()) / image_.height(), widestShare_);
    setFixedSize(qRound(base_.height() * share), base_.height());
  }
  update();
  emit settled(state);
}

QSize UrlImage::sizeHint() const { return size(); }

void UrlImage::resizeEvent(QResizeEvent*) { scaled_ = {}; }

void UrlImage::paintEvent(QPaintEvent*) {
  if (state_ == State::none) return;
  const auto& c = AppTheme::light();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  shape.addRoundedRect(QRectF(rect()), radius_, radius_);
  if (state_ != State::shown) {
    p.fillPath(shape, c.neutralFill);
    if (state_ == State::broken) {
      const int glyph = qMax(12, qMin(width(), height()) / 2);
      const QPixmap mark = AppTheme::iconPixmap(QStringLiteral("broken_image"), c.mutedText, glyph, devicePixelRatioF());
      p.drawPixmap(QRect(QPoint((width() - glyph) / 2, (height() - glyph) / 2), QSize(glyph, glyph)), mark);
    }
    return;
  }
  if (scaled_.isNull()) {
    const qreal ratio = devicePixelRatioF();
    // A box of 100 by 50 at ratio 2 is 200 by 100 device pixels; a picture of 400 by 400 is scaled
    // to 200 by 200 and loses 50 rows at the top and 50 at the bottom.
    const QSize box = (QSizeF(size()) * ratio).toSize();
    const QImage cover = image_.scaled(box, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    const QRect crop(QPoint((cover.width() - box.width()) / 2, (cover.height() - box.height()) / 2), box);
    scaled_ = QPixmap::fromImage(cover.copy(crop));
    scaled_.setDevicePixelRatio(ratio);
  }
  p.setClipPath(shape);
  p.drawPixmap(0, 0, scaled_);
}
