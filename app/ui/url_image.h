// A picture loaded from a web address: through its own network manager (never the session's, so
// no token goes with it), http and https only, at most 5 MB within 10 seconds. It fills its box,
// cropped, with rounded corners; an address that cannot be loaded shows the broken-image mark.
#pragma once

#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>

class QNetworkReply;
class QTimer;

class UrlImage : public QWidget {
  Q_OBJECT
 public:
  enum class State { none, loading, shown, broken };
  static constexpr qint64 kMaxBytes = 5 * 1024 * 1024;
  static constexpr int kTimeoutMs = 10000;

  // A box of the given size. With `widestShare` above 1 the box keeps its height and follows the
  // picture's proportions, up to that many times its height.
  UrlImage(QSize size, int radius, QWidget* parent = nullptr, double widestShare = 1.0);
  ~UrlImage() override;

  // Loads the picture at the address (surrounding blanks ignored); the address shown already
  // changes nothing, an empty one shows nothing (or the broken-image box, when set so below).
  void setUrl(const QString& address);
  // Where a picture is expected (a gallery), a missing address shows the broken-image box.
  void setMissingShowsBroken(bool broken) { missingShowsBroken_ = broken; }
  QString url() const { return address_; }
  State state() const { return state_; }
  // A shorter limit for tests of a server that does not answer.
  void setTimeoutMs(int ms) { timeoutMs_ = ms; }

  // Only web addresses with a host are fetched.
  static bool isLoadable(const QUrl& url);

  QSize sizeHint() const override;

 signals:
  // The picture shows, or the broken-image mark does.
  void settled(UrlImage::State state);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void stop();
  void settle(State state, QImage image = {});
  void onFinished();

  QSize base_;
  int radius_;
  double widestShare_;
  QString address_;
  State state_ = State::none;
  QImage image_;
  QPixmap scaled_;  // image_ cropped to the box, at the screen's pixel ratio
  QByteArray bytes_;
  QPointer<QNetworkReply> reply_;
  QTimer* timer_;
  int timeoutMs_ = kTimeoutMs;
  bool missingShowsBroken_ = false;
};
