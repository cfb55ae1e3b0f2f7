        if (_SecondTick)
            _SlowUnit();
    }
}
