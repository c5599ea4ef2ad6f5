// Read by PostedFunctorPlantedTest, never built: the scan reports the first
// call, whose lambda carries data, and neither of the others.
void CPlanted::Post(QObject* obj, int value)
{
    QMetaObject::invokeMethod(
        obj, [this, value] { Use(value); }, Qt::QueuedConnection);
    QMetaObject::invokeMethod(obj, "Use", Qt::QueuedConnection, Q_ARG(int, value));
    QMetaObject::invokeMethod(
        obj, [] { UseHeld(); }, Qt::QueuedConnection);
}
