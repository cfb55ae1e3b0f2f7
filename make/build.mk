# The build road of one compile, run by the build entry make/make: the
# translator writes the C sources and tables, the SDCC stage builds each
# device's code image and linker map, the uniter joins them into the build
# result stream. All three work on one prefix, the build folder followed by
# the name stem of the files.
#
# The prefix arrives in PREFIX (from the environment, or on the command line
# when make is run by hand). It may hold blanks, quotes and "$", so make
# never expands it: only the shell does, always quoted as "$$PREFIX".
#
# The editor takes a missing "<prefix>.general" for a failed build, so every
# failure leaves none behind.

# The build entry passes the folder of this file; by hand it is found here
# (which then must hold no blanks).
TOVALIK_MAKEDIR ?= $(patsubst %/,%,$(dir $(lastword $(MAKEFILE_LIST))))
export TOVALIK_MAKEDIR

ifeq ($(value PREFIX),)
$(error PREFIX is not set: give the build prefix to make/make)
endif

.PHONY: all translate compile unite

all: unite

translate:
	rm -f -- "$$PREFIX.general"
	"$$TOVALIK_MAKEDIR/../TOVALIK/gorlix" "$$PREFIX.xml" "$$PREFIX"

compile: translate
	"$$TOVALIK_MAKEDIR/sdcc-stage" "$$PREFIX"

unite: compile
	"$$TOVALIK_MAKEDIR/../TOVALIK/ferbal" "$$PREFIX" || { rm -f -- "$$PREFIX.general"; exit 1; }
