// unit_pch.cpp - the one source of the unit tests' precompiled header.
