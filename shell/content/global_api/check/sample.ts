/// <reference path="../orvik-api.d.ts" />
// A page script as the platform's web developers write it, touching every namespace. The build
// compiles it against the declarations; it is never run.

async function sample(): Promise<void> {
  const { app, core, dpi, event, image, menu, mocks, path, tray, webview, webviewWindow } = window.__ORVIK__
  const win: __ORVIK__.window.Window = window.__ORVIK__.window.getCurrentWindow()

  const version: string = await app.getVersion()
  const bundle: __ORVIK__.app.BundleType | null = await app.getBundleType()
  const icon: __ORVIK__.image.Image | null = await app.defaultWindowIcon()

  const answer = await core.invoke<{ ok: boolean }>('plugin:app|name', {})
  const channel = new core.Channel<string>((message) => console.log(message.toUpperCase(), answer.ok))
  const channelRef: string = channel[core.SERIALIZE_TO_IPC_FN]()
  const listener: __ORVIK__.core.PluginListener = await core.addPluginListener('app', 'back-button', () => {})
  await listener.unregister()
  const address: string = core.convertFileSrc('/tmp/a b.png')
  const inside: boolean = core.isOrvik()

  const logical = new dpi.LogicalSize(400, 300)
  const physical: __ORVIK__.dpi.PhysicalSize = logical.toPhysical(1.5)
  const back: __ORVIK__.dpi.LogicalPosition = new dpi.Position(new dpi.PhysicalPosition({ x: 3, y: 4 })).toLogical(2)

  const stop: __ORVIK__.event.UnlistenFn = await event.listen<{ n: number }>('greeting', (e) => console.log(e.payload.n, e.id))
  await event.emitTo({ kind: 'Window', label: 'main' }, event.OrvikEvent.WINDOW_RESIZED, { width: 1 })
  await stop()

  const picture = await image.Image.new(new Uint8Array(16), 2, 2)
  const bytes: Uint8Array = await picture.rgba()
  const { width, height } = await picture.size()
  await picture.close()

  const bar = await menu.Menu.default()
  const file = await menu.Submenu.new({ text: 'File', items: [{ text: 'Open', action: (id) => console.log(id) }] })
  await bar.append([file, await menu.PredefinedMenuItem.new({ item: 'Separator' })])
  const check = await menu.CheckMenuItem.new({ text: 'Wrap', checked: true })
  const checked: boolean = await check.isChecked()
  await (await menu.IconMenuItem.new({ text: 'Add', icon: menu.NativeIcon.Add })).setIcon(picture)
  for (const item of await bar.items()) console.log(item.kind, await (item as __ORVIK__.menu.MenuItem).text())
  const previous: __ORVIK__.menu.Menu | null = await bar.setAsWindowMenu(win)
  await bar.popup(new dpi.LogicalPosition(10, 10))
  console.log(menu.itemFromKind([1, 'a', 'MenuItem']))

  mocks.mockIPC((cmd, payload) => (cmd === 'plugin:window|title' ? 'mocked' : payload))
  mocks.mockWindows('main', 'other')
  mocks.mockConvertFileSrc('linux')
  mocks.clearMocks()

  const docs: string = await path.join(await path.documentDir(), 'notes', 'a.txt')
  const ext: string = await path.extname(docs)
  const separator: string = path.sep() + path.delimiter()
  const logs = await path.resolveResource('logs')
  const dir: number = path.BaseDirectory.AppLocalData

  await tray.TrayIcon.new({ tooltip: 'hi', menu: bar }).catch((failure: string) => console.log(failure))

  const view = webview.getCurrentWebview()
  const at: __ORVIK__.dpi.PhysicalPosition = await view.position()
  await view.setZoom(1.25)
  console.log((await webview.getAllWebviews()).map((v) => `${v.window.label}/${v.label}`))

  const both = webviewWindow.getCurrentWebviewWindow()
  await both.setTitle(await both.title())
  await both.setSize(new dpi.LogicalSize(800, 600))
  console.log((await webviewWindow.getAllWebviewWindows()).length, (await both.size()).width)

  const unlisten = await win.onCloseRequested(async (request) => {
    if (!confirm('Close?')) request.preventDefault()
  })
  await win.onResized(({ payload }) => console.log(payload.width))
  await win.onDragDropEvent(({ payload }) => {
    if (payload.type === 'drop') console.log(payload.paths, payload.position.x)
  })
  await win.requestUserAttention(window.__ORVIK__.window.UserAttentionType.Critical)
  await win.setProgressBar({ status: window.__ORVIK__.window.ProgressBarStatus.Normal, progress: 50 })
  const monitor = await window.__ORVIK__.window.currentMonitor()
  if (monitor) console.log(monitor.workArea.size.width, monitor.scaleFactor)
  const other = new window.__ORVIK__.window.Window('second', { url: 'index.html', width: 400 })
  await other.once('orvik://created', () => console.log('created'))
  await unlisten()

  console.log(version, bundle, icon, channelRef, address, inside, physical, back, bytes, width, height, checked, previous, ext, separator, logs, dir, at)
}

sample()
