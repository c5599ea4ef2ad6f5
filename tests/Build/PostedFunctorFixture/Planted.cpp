// Read by PostedFunctorPlantedTest, never built: the scan reports the posts
// that carry data (lines 5, 7, 8, 19 and 20), and none of the others.
void CPlanted::Post(QObject* obj, int value)
{
    QMetaObject::invokeMethod(
        obj, [this, value] { Use(value); }, Qt::QueuedConnection);
    QTimer::singleShot(0, obj, [value] { UseLater(value); });
    QCoreApplication::postEvent(obj, new CValueEvent(value));
    QMetaObject::invokeMethod(obj, "Use", Qt::QueuedConnection, Q_ARG(int, value));
    QMetaObject::invokeMethod(
        obj, [] { UseHeld(); }, Qt::QueuedConnection);
    QTimer::singleShot(0, obj, [] { UseHeld(); });
    QTimer::singleShot(0, obj, &CPlanted::UseHeld);
    QTimer::singleShot(0, obj, SLOT(UseHeld()));
    QTimer::singleShot(0, [value] { Use(value); }); // on this thread
    QCoreApplication::postEvent(obj, new QEvent(QEvent::User));
    QCoreApplication::postEvent(obj, new CHeldEvent);
    QCoreApplication::postEvent(obj, new CHeldEvent());
    QTimer::singleShot(kSoon, obj, [value] { UseLater(value); });
    QTimer::singleShot(std::chrono::milliseconds{0}, Qt::PreciseTimer, obj, [this, text = Text(",")] { Use(text); });
    QTimer::singleShot(250, Qt::CoarseTimer, [value] { Use(value); }); // on this thread
    QTimer::singleShot(250, Qt::PreciseTimer, obj, &CPlanted::UseHeld);
    QTimer::singleShot(std::max(kSoon, 1), obj, [] { UseHeld(); });
}
