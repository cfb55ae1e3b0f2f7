void main(void)
{
    _IsSlave = IS_SLAVE;
    _LastTick = _Tick;
    for (;;) {
        _CycleBegin();
