// The one source file of a precompiled-header target (cmake/Pch.cmake).
