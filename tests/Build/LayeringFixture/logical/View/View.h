// A header planted breaks include.
#pragma once
