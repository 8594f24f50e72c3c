// The global page API: namespaces of helpers over __ORVIK_INTERNALS__, assembled from one file
// per namespace. An ordinary global, and an ordinary writable property of window.
var __ORVIK_IIFE__ = (function () {
'use strict'
