// Read by PostedFunctorPlantedTest, never built: the scan reports the first
// three posts, which carry data, and none of the others.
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
}
