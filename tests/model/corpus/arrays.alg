CAPTION = "Schedule";
COMMENT = "Switching periods with holidays";
FUNCTION = "SCHED";
LEVEL = DEVICE;
UNDERLEVEL = DEVICE;
CONTAINER = FALSE;
MODEL = FALSE;
LIST = FALSE;
PARAMETER = NOW{
IO = INPUT;
VISIBLE = TRUE;
TYPE = TIME;
COMMENT = "time of day";
}
PARAMETER = TODAY{
IO = INPUT;
VISIBLE = TRUE;
TYPE = DATE;
COMMENT = "date";
}
ARRAY = ON{
IO = INPUT;
VISIBLE = TRUE;
COMMENT = "period starts";
DIM = 2;
DIMMIN = 1;
DIMMAX = 8;
TYPE = TIME;
}
ARRAY = OFF{
IO = INPUT;
VISIBLE = TRUE;
COMMENT = "period ends";
DIM = 2;
DIMMIN = 1;
DIMMAX = 8;
TYPE = TIME;
}
ARRAY = HOLIDAY{
IO = INPUT;
VISIBLE = TRUE;
COMMENT = "days off";
DIM = 2;
DIMMIN = 1;
DIMMAX = 16;
TYPE = DATE;
}
PARAMETER = OUT{
IO = OUTPUT;
VISIBLE = TRUE;
TYPE = BOOL;
COMMENT = "in a period";
}
