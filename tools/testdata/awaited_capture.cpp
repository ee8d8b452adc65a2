// Read by the awaited-call check's own test: line 6 must be reported, lines 8 to 10 must not.
QCoro::Task<void> waitForLoad(Notifier *raw)
{
    QPointer<Notifier> self(raw);
    Notifier *plain = raw;
    co_await quonta::signalUntil(raw, &Notifier::changed, [self] { return !self || self->ready(); });
    // A reference, `this` and a plain pointer copy destroy nothing.
    co_await quonta::signalUntil(raw, &Notifier::changed, [&self] { return !self; });
    co_await quonta::signalUntil(raw, &Notifier::changed, [this] { return ready(); });
    co_await quonta::signalUntil(raw, &Notifier::changed, [plain] { return plain->ready(); });
}
