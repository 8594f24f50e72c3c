// Drag regions: markup marks the parts of a page that move the window (data-orvik-drag-region).
// A press on such a part starts a window drag; a double click toggles maximize.
const osName = __TEMPLATE_os_name__
const dragRegionAttribute = 'data-orvik-drag-region'
const clickableTags = new Set(['A', 'BUTTON', 'INPUT', 'SELECT', 'TEXTAREA', 'LABEL', 'SUMMARY'])
const clickableRoles = new Set(['button', 'link', 'menuitem', 'tab', 'checkbox', 'radio', 'switch', 'option'])

function isClickable(element) {
  if (clickableTags.has(element.tagName)) {
    return true
  }
  const editable = element.getAttribute('contenteditable')
  if (editable !== null && editable !== 'false') {
    return true
  }
  const tabIndex = element.getAttribute('tabindex')
  if (tabIndex !== null && tabIndex !== '-1') {
    return true
  }
  return clickableRoles.has(element.getAttribute('role'))
}

// Walks from the innermost element outward; the first element that decides, decides.
function pressIsInDragRegion(event) {
  const path = event.composedPath()
  for (const node of path) {
    if (!(node instanceof HTMLElement)) {
      continue
    }
    const value = node.getAttribute(dragRegionAttribute)
    if (value === null) {
      if (isClickable(node)) {
        return false
      }
      continue
    }
    if (value === 'false') {
      return false
    }
    if (value === 'deep') {
      return true
    }
    if (value === '' || value === 'true') {
      // A plain drag region covers its own background only, not its children.
      return node === path[0]
    }
  }
  return false
}

function invokeWindowCommand(command) {
  window.__ORVIK_INTERNALS__.invoke('plugin:window|' + command)
}

document.addEventListener('mousedown', (event) => {
  if (event.button !== 0 || (event.detail !== 1 && event.detail !== 2) || !pressIsInDragRegion(event)) {
    return
  }
  // No text cursor, no selection, and no other handler sees this press.
  event.preventDefault()
  event.stopImmediatePropagation()
  if (event.detail === 1) {
    invokeWindowCommand('start_dragging')
  } else if (osName !== 'macos') {
    invokeWindowCommand('internal_toggle_maximize')
  }
})

// macOS toggles maximize (zoom) when the second click is released, not pressed.
if (osName === 'macos') {
  document.addEventListener('mouseup', (event) => {
    if (event.button === 0 && event.detail === 2 && pressIsInDragRegion(event)) {
      invokeWindowCommand('internal_toggle_maximize')
    }
  })
}
