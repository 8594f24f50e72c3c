// Declarations of `window.__ORVIK__`, the page API that the desktop client injects into every
// page and frame before the page's own scripts run.
//
// Use it from TypeScript with a triple-slash reference to this file:
//
//   /// <reference path="orvik-api.d.ts" />
//   const title = await window.__ORVIK__.window.getCurrentWindow().title()
//
// Every call goes through the client's bridge and its permission grants. A refused or failed call
// rejects its promise with the client's failure text, unchanged, as a string. Texts that any call
// can reject with:
//   - "Command plugin:<family>|<command> not allowed by ACL": the page may not run the command (pages
//     of the live platform may run none).
//   - "Command <command> not found": the family does not provide the command on this platform.
//   - "plugin <family> not found": no family of that name runs in this client (the tray).
//   - "invalid args `<key>` for command `<command>`: <detail>": an argument did not decode.

declare namespace __ORVIK__ {
  /** Calling native commands, callbacks, file addresses and native objects held by id. */
  namespace core {
    /** The name of the method by which an object serialises itself for the bridge. */
    const SERIALIZE_TO_IPC_FN: '__ORVIK_TO_IPC_KEY__'

    /** Options of a call. */
    interface InvokeOptions {
      headers?: Record<string, string> | Headers
    }

    /**
     * Invokes a native command ("plugin:<family>|<command>") with a payload (an empty object when
     * none is given). Resolves with the command's answer; rejects with its failure text.
     */
    function invoke<T = unknown>(cmd: string, args?: Record<string, unknown> | ArrayBuffer | Uint8Array | number[], options?: InvokeOptions): Promise<T>

    /** Registers a function that native code can call by the returned id; `once` removes it after one call. */
    function transformCallback<T = unknown>(callback?: (response: T) => void, once?: boolean): number

    /**
     * The address under which the client serves a file: on this platform
     * "<protocol>://localhost/<encoded path>"; `protocol` is "asset" when not given.
     */
    function convertFileSrc(filePath: string, protocol?: string): string

    /** Whether the page runs inside the desktop client. */
    function isOrvik(): boolean

    /**
     * A stream of messages from a native command to one function of the page. Pass it (anywhere)
     * in a command's payload; it travels as the text "__CHANNEL__:<id>". Messages arrive in the
     * order the native side sent them; when the native side ends the stream and everything has
     * arrived, the channel unregisters itself.
     */
    class Channel<T = unknown> {
      constructor(onmessage?: (response: T) => void)
      /** The callback id by which native code reaches this channel. */
      get id(): number
      /** The function that receives the messages; an exception it throws does not stop the stream. */
      get onmessage(): (response: T) => void
      set onmessage(handler: (response: T) => void)
      /** Unregisters the channel's callback; later messages only warn in the console. */
      cleanupCallback(): void
      /** "__CHANNEL__:<id>". */
      __ORVIK_TO_IPC_KEY__(): string
      /** "__CHANNEL__:<id>". */
      toJSON(): string
    }

    /** A native object held by the page under its resource id. */
    class Resource {
      constructor(rid: number)
      get rid(): number
      /**
       * Releases the native object. Rejects with "The resource id <rid> is invalid." when no table
       * of the page, its window or the application holds the id.
       */
      close(): Promise<void>
    }

    /** A subscription to a family's own events (see `addPluginListener`). */
    class PluginListener {
      constructor(plugin: string, event: string, channelId: number)
      plugin: string
      event: string
      channelId: number
      /** Ends the subscription ("plugin:<plugin>|remove_listener"). */
      unregister(): Promise<void>
    }

    /**
     * Subscribes `cb` to the event `event` of the family `plugin` ("plugin:<plugin>|register_listener").
     * On this platform the app family answers "Command register_listener not found".
     */
    function addPluginListener<T = unknown>(plugin: string, event: string, cb: (payload: T) => void): Promise<PluginListener>

    /** The permission states of a family ("plugin:<plugin>|check_permissions"). */
    function checkPermissions<T = unknown>(plugin: string): Promise<T>

    /** Asks for a family's permissions ("plugin:<plugin>|request_permissions"). */
    function requestPermissions<T = unknown>(plugin: string): Promise<T>
  }

  /**
   * Sizes and positions in logical pixels (physical pixels divided by the monitor's scale factor)
   * or physical pixels. On the bridge each travels as `{ Logical: {...} }` or `{ Physical: {...} }`.
   */
  namespace dpi {
    class LogicalSize {
      constructor(width: number, height: number)
      constructor(size: { width: number; height: number })
      readonly type: 'Logical'
      width: number
      height: number
      /** Multiplied by the scale factor and rounded to whole pixels. */
      toPhysical(scaleFactor: number): PhysicalSize
      __ORVIK_TO_IPC_KEY__(): { Logical: { width: number; height: number } }
      toJSON(): { Logical: { width: number; height: number } }
    }

    class PhysicalSize {
      constructor(width: number, height: number)
      constructor(size: { width: number; height: number })
      readonly type: 'Physical'
      width: number
      height: number
      /** Divided by the scale factor. */
      toLogical(scaleFactor: number): LogicalSize
      __ORVIK_TO_IPC_KEY__(): { Physical: { width: number; height: number } }
      toJSON(): { Physical: { width: number; height: number } }
    }

    class LogicalPosition {
      constructor(x: number, y: number)
      constructor(position: { x: number; y: number })
      readonly type: 'Logical'
      x: number
      y: number
      /** Multiplied by the scale factor and rounded to whole pixels. */
      toPhysical(scaleFactor: number): PhysicalPosition
      __ORVIK_TO_IPC_KEY__(): { Logical: { x: number; y: number } }
      toJSON(): { Logical: { x: number; y: number } }
    }

    class PhysicalPosition {
      constructor(x: number, y: number)
      constructor(position: { x: number; y: number })
      readonly type: 'Physical'
      x: number
      y: number
      /** Divided by the scale factor. */
      toLogical(scaleFactor: number): LogicalPosition
      __ORVIK_TO_IPC_KEY__(): { Physical: { x: number; y: number } }
      toJSON(): { Physical: { x: number; y: number } }
    }

    /** A size of either kind, converted on demand; it travels as the size it holds. */
    class Size {
      constructor(size: LogicalSize | PhysicalSize)
      size: LogicalSize | PhysicalSize
      toLogical(scaleFactor: number): LogicalSize
      toPhysical(scaleFactor: number): PhysicalSize
      __ORVIK_TO_IPC_KEY__(): ReturnType<LogicalSize['toJSON']> | ReturnType<PhysicalSize['toJSON']>
      toJSON(): ReturnType<LogicalSize['toJSON']> | ReturnType<PhysicalSize['toJSON']>
    }

    /** A position of either kind, converted on demand; it travels as the position it holds. */
    class Position {
      constructor(position: LogicalPosition | PhysicalPosition)
      position: LogicalPosition | PhysicalPosition
      toLogical(scaleFactor: number): LogicalPosition
      toPhysical(scaleFactor: number): PhysicalPosition
      __ORVIK_TO_IPC_KEY__(): ReturnType<LogicalPosition['toJSON']> | ReturnType<PhysicalPosition['toJSON']>
      toJSON(): ReturnType<LogicalPosition['toJSON']> | ReturnType<PhysicalPosition['toJSON']>
    }
  }

  /**
   * Named events between pages and the native side. Event names hold only letters, digits and
   * "-", "/", ":", "_"; any other name rejects with "invalid args `event` for command `<command>`:
   * Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`.".
   */
  namespace event {
    /** The events the client itself emits. */
    enum OrvikEvent {
      WINDOW_RESIZED = 'orvik://resize',
      WINDOW_MOVED = 'orvik://move',
      WINDOW_CLOSE_REQUESTED = 'orvik://close-requested',
      WINDOW_DESTROYED = 'orvik://destroyed',
      WINDOW_FOCUS = 'orvik://focus',
      WINDOW_BLUR = 'orvik://blur',
      WINDOW_SCALE_FACTOR_CHANGED = 'orvik://scale-change',
      WINDOW_THEME_CHANGED = 'orvik://theme-changed',
      WINDOW_CREATED = 'orvik://window-created',
      WEBVIEW_CREATED = 'orvik://webview-created',
      DRAG_ENTER = 'orvik://drag-enter',
      DRAG_OVER = 'orvik://drag-over',
      DRAG_DROP = 'orvik://drag-drop',
      DRAG_LEAVE = 'orvik://drag-leave',
      SUSPENDED = 'orvik://suspended',
      RESUMED = 'orvik://resumed',
    }

    type EventName = `${OrvikEvent}` | (string & Record<never, never>)

    /** Who an emit is for, and what a subscription listens to. */
    type EventTarget =
      | { kind: 'Any' }
      | { kind: 'AnyLabel'; label: string }
      | { kind: 'App' }
      | { kind: 'Window'; label: string }
      | { kind: 'Webview'; label: string }
      | { kind: 'WebviewWindow'; label: string }

    /** What a handler receives: the name, the payload (null when none was sent) and the subscription's id. */
    interface Event<T> {
      event: EventName
      id: number
      payload: T
    }

    type EventCallback<T> = (event: Event<T>) => void
    /** Ends a subscription. */
    type UnlistenFn = () => Promise<void> | void

    interface Options {
      /** A label (any window or web view with it) or a target; everything when not given. */
      target?: string | EventTarget
    }

    /** Subscribes `handler` to `event`; resolves to the function that ends the subscription. */
    function listen<T>(event: EventName, handler: EventCallback<T>, options?: Options): Promise<UnlistenFn>
    /** Like `listen`, for the first delivery only. */
    function once<T>(event: EventName, handler: EventCallback<T>, options?: Options): Promise<UnlistenFn>
    /** Emits `event` to every subscription of every page and the native listeners. */
    function emit<T>(event: string, payload?: T): Promise<void>
    /** Emits `event` to the subscriptions that `target` (a label, or a target) names. */
    function emitTo<T>(target: string | EventTarget, event: string, payload?: T): Promise<void>
  }

  /** RGBA images held natively by resource id. */
  namespace image {
    /** Image data: RGBA bytes, an image by id, or (where the command takes them) icon names. */
    type ImageArgument = Image | number | string | Uint8Array | ArrayBuffer | number[]

    class Image extends core.Resource {
      constructor(rid: number)
      /**
       * A new image from `rgba` (4 bytes per pixel, row by row) of `width` × `height` pixels.
       * Rejects with "invalid args `rgba` for command `new`: ..." for a value outside 0 to 255.
       */
      static new(rgba: number[] | Uint8Array | ArrayBuffer, width: number, height: number): Promise<Image>
      /** Decoding images from encoded bytes is not available in this client: always rejects. */
      static fromBytes(bytes: number[] | Uint8Array | ArrayBuffer): Promise<Image>
      /** Decoding images from files is not available in this client: always rejects. */
      static fromPath(path: string): Promise<Image>
      /** The RGBA bytes. Rejects with "The resource id <rid> is invalid." for an id that holds no image. */
      rgba(): Promise<Uint8Array>
      /** The size in pixels. Rejects with "The resource id <rid> is invalid." for an id that holds no image. */
      size(): Promise<{ width: number; height: number }>
    }

    /** An image argument as commands take it: an Image as its id, bytes as an array of numbers, anything else unchanged. */
    function transformImage<T>(image: ImageArgument | null | undefined): T
  }

  /**
   * Native menus and their items, held by resource id. Calls reject with "The resource id <rid> is
   * invalid.", "Unexpected menu kind" or "menu error: <detail>" (a child that is not in the menu, a
   * cycle of submenus, an accelerator that does not parse).
   */
  namespace menu {
    type ItemKind = 'MenuItem' | 'Predefined' | 'Check' | 'Icon' | 'Submenu'
    type MenuItemLike = MenuItem | PredefinedMenuItem | CheckMenuItem | IconMenuItem | Submenu
    type ItemOptions =
      | MenuItemOptions
      | PredefinedMenuItemOptions
      | CheckMenuItemOptions
      | IconMenuItemOptions
      | SubmenuOptions

    interface MenuItemOptions {
      id?: string
      text: string
      enabled?: boolean
      /** Modifiers first and one main key, joined by "+", for example "Shift+Alt+K". */
      accelerator?: string
      /** Called with the item's id each time the user activates the item. */
      action?: (id: string) => void
    }

    interface CheckMenuItemOptions extends MenuItemOptions {
      checked?: boolean
    }

    interface IconMenuItemOptions extends MenuItemOptions {
      icon?: NativeIcon | image.ImageArgument
    }

    interface AboutMetadata {
      name?: string
      version?: string
      shortVersion?: string
      authors?: string[]
      comments?: string
      copyright?: string
      license?: string
      website?: string
      websiteLabel?: string
      credits?: string
      icon?: image.ImageArgument
    }

    type PredefinedItem =
      | 'Separator' | 'Copy' | 'Cut' | 'Paste' | 'SelectAll' | 'Undo' | 'Redo' | 'Minimize' | 'Maximize'
      | 'Fullscreen' | 'Hide' | 'HideOthers' | 'ShowAll' | 'CloseWindow' | 'Quit' | 'Services' | 'BringAllToFront'
      | { About: AboutMetadata | null }

    interface PredefinedMenuItemOptions {
      /** Required: without it `new` rejects with "the `item` option is required for a `Predefined` menu item". */
      item: PredefinedItem
      text?: string
    }

    interface SubmenuOptions {
      id?: string
      text: string
      enabled?: boolean
      icon?: NativeIcon | image.ImageArgument
      items?: Array<MenuItemLike | ItemOptions>
    }

    interface MenuOptions {
      id?: string
      items?: Array<MenuItemLike | ItemOptions>
    }

    /** Names of system icons for icon items; only some platforms draw them. */
    enum NativeIcon {
      Add = 'Add',
      Remove = 'Remove',
      Folder = 'Folder',
      Home = 'Home',
      Info = 'Info',
      User = 'User',
      UserGroup = 'UserGroup',
      Network = 'Network',
      Computer = 'Computer',
      Trash = 'Trash',
      Bookmarks = 'Bookmarks',
      Refresh = 'Refresh',
    }

    /** What every menu object has: its resource id, its item id and its kind. */
    interface MenuObject extends core.Resource {
      get id(): string
      get kind(): string
    }

    /** The text, enabled state and accelerator shared by the activatable items. */
    interface TextItem {
      text(): Promise<string>
      setText(text: string): Promise<void>
      isEnabled(): Promise<boolean>
      setEnabled(enabled: boolean): Promise<void>
    }

    /** The item list of a menu or submenu. */
    interface ItemContainer {
      /** Adds items (existing ones, or options of new ones) at the end. */
      append(items: MenuItemLike | ItemOptions | Array<MenuItemLike | ItemOptions>): Promise<void>
      /** Adds items at the start. */
      prepend(items: MenuItemLike | ItemOptions | Array<MenuItemLike | ItemOptions>): Promise<void>
      /** Adds items from `position` on. */
      insert(items: MenuItemLike | ItemOptions | Array<MenuItemLike | ItemOptions>, position: number): Promise<void>
      /** Removes `item`; it stays usable until closed. Rejects with "menu error: This menu item is not a child of this `Menu` or `Submenu`". */
      remove(item: MenuItemLike): Promise<void>
      /** Removes the item at `position`; null when the position is past the end. */
      removeAt(position: number): Promise<MenuItemLike | null>
      /** The items in menu order. */
      items(): Promise<MenuItemLike[]>
      /** The item with the id `id`, or null. */
      get(id: string): Promise<MenuItemLike | null>
      /** Shows the menu as a pop-up over `window` (the page's window when not given), at `at` (a plain {x, y} is logical). */
      popup(at?: dpi.LogicalPosition | dpi.PhysicalPosition | dpi.Position | { x: number; y: number } | null, window?: window.Window | string | null): Promise<void>
    }

    interface Menu extends MenuObject, ItemContainer {}
    class Menu {
      constructor(rid: number, id: string)
      static new(options?: MenuOptions): Promise<Menu>
      /** A new default menu: the submenus File, Edit, Window and Help. */
      static default(): Promise<Menu>
      /** Makes this the menu bar of `window` (the page's window when not given); resolves to the menu it replaces, or null. */
      setAsWindowMenu(window?: window.Window | string | null): Promise<Menu | null>
      /** Makes this the application-wide menu; resolves to the menu it replaces, or null. */
      setAsAppMenu(): Promise<Menu | null>
    }

    interface Submenu extends MenuObject, ItemContainer, TextItem {}
    class Submenu {
      constructor(rid: number, id: string)
      static new(options: SubmenuOptions): Promise<Submenu>
      setIcon(icon: NativeIcon | image.ImageArgument | null): Promise<void>
      /** No effect on this platform. */
      setAsWindowsMenuForNSApp(): Promise<void>
      /** No effect on this platform. */
      setAsHelpMenuForNSApp(): Promise<void>
    }

    interface MenuItem extends MenuObject, TextItem {}
    class MenuItem {
      constructor(rid: number, id: string)
      static new(options: MenuItemOptions): Promise<MenuItem>
      /** Rejects with "menu error: ..." when the accelerator does not parse. */
      setAccelerator(accelerator: string | null): Promise<void>
    }

    interface CheckMenuItem extends MenuObject, TextItem {}
    class CheckMenuItem {
      constructor(rid: number, id: string)
      static new(options: CheckMenuItemOptions): Promise<CheckMenuItem>
      setAccelerator(accelerator: string | null): Promise<void>
      isChecked(): Promise<boolean>
      setChecked(checked: boolean): Promise<void>
    }

    interface IconMenuItem extends MenuObject, TextItem {}
    class IconMenuItem {
      constructor(rid: number, id: string)
      static new(options: IconMenuItemOptions): Promise<IconMenuItem>
      setAccelerator(accelerator: string | null): Promise<void>
      setIcon(icon: NativeIcon | image.ImageArgument | null): Promise<void>
    }

    interface PredefinedMenuItem extends MenuObject {}
    class PredefinedMenuItem {
      constructor(rid: number, id: string)
      static new(options: PredefinedMenuItemOptions): Promise<PredefinedMenuItem>
      text(): Promise<string>
      setText(text: string): Promise<void>
    }

    /** An item description [rid, id, kind] as an object of its class; null stays null. */
    function itemFromKind(description: [number, string, ItemKind | 'Menu'] | null): MenuItemLike | Menu | null
  }

  /** For a page's own tests: replace the bridge, the window list and the file-address form. */
  namespace mocks {
    /** Every call of this object goes to `handler`; its value (or promise) answers the call, a throw rejects it. */
    function mockIPC(handler: (cmd: string, payload: unknown, options?: core.InvokeOptions) => unknown): void
    /** `current` becomes the page's window and web view; with the others it makes up the window lists. */
    function mockWindows(current: string, ...additionalWindows: string[]): void
    /** `convertFileSrc` forms addresses as `osName` ("windows", "linux", ...) does. */
    function mockConvertFileSrc(osName: string): void
    /** Puts the bridge, the window list and convertFileSrc back. */
    function clearMocks(): void
  }

  /**
   * The application's base directories and path arithmetic by the platform's rules. The
   * directory functions reject with "unknown path" for a directory the platform lacks.
   */
  namespace path {
    enum BaseDirectory {
      Audio = 1,
      Cache = 2,
      Config = 3,
      Data = 4,
      LocalData = 5,
      Document = 6,
      Download = 7,
      Picture = 8,
      Public = 9,
      Video = 10,
      Resource = 11,
      Temp = 12,
      AppConfig = 13,
      AppData = 14,
      AppLocalData = 15,
      AppCache = 16,
      AppLog = 17,
      Desktop = 18,
      Executable = 19,
      Font = 20,
      Home = 21,
      Runtime = 22,
      Template = 23,
    }

    function appCacheDir(): Promise<string>
    function appConfigDir(): Promise<string>
    function appDataDir(): Promise<string>
    /** The application's local data folder, which also holds the web engine's data. */
    function appLocalDataDir(): Promise<string>
    function appLogDir(): Promise<string>
    function audioDir(): Promise<string>
    function cacheDir(): Promise<string>
    function configDir(): Promise<string>
    function dataDir(): Promise<string>
    function desktopDir(): Promise<string>
    function documentDir(): Promise<string>
    function downloadDir(): Promise<string>
    function executableDir(): Promise<string>
    function fontDir(): Promise<string>
    function homeDir(): Promise<string>
    function localDataDir(): Promise<string>
    function pictureDir(): Promise<string>
    function publicDir(): Promise<string>
    /** The folder of the application's resources (the executable's folder). */
    function resourceDir(): Promise<string>
    function runtimeDir(): Promise<string>
    function tempDir(): Promise<string>
    function templateDir(): Promise<string>
    function videoDir(): Promise<string>
    /** `resourcePath` inside the resource folder; ".." becomes "_up_" and a root "_root_". */
    function resolveResource(resourcePath: string): Promise<string>

    /** The platform's path separator. */
    function sep(): string
    /** The platform's delimiter of path lists. */
    function delimiter(): string

    /** The paths joined and normalized; "." for nothing. */
    function join(...paths: string[]): Promise<string>
    /** "." and ".." resolved; "." for the empty path. */
    function normalize(path: string): Promise<string>
    /** An absolute, normalized path from the current directory and `paths` in order. Rejects with "failed to read current dir: <error>". */
    function resolve(...paths: string[]): Promise<string>
    /** Everything before the last component. Rejects with "path does not have a parent". */
    function dirname(path: string): Promise<string>
    /** The extension of the last component, without the dot. Rejects with "path does not have an extension". */
    function extname(path: string): Promise<string>
    /** The last component, without `ext` when it ends with it. Rejects with "path does not have a basename". */
    function basename(path: string, ext?: string): Promise<string>
    function isAbsolute(path: string): Promise<boolean>
  }

  /** Icons in the system tray. No tray family runs in this client: every call rejects with "plugin tray not found". */
  namespace tray {
    interface TrayIconOptions {
      id?: string
      icon?: image.ImageArgument
      menu?: menu.Menu | menu.Submenu
      tooltip?: string
      title?: string
      tempDirPath?: string
      iconAsTemplate?: boolean
      showMenuOnLeftClick?: boolean
      /** Receives the tray's events. */
      action?: (event: unknown) => void
    }

    class TrayIcon extends core.Resource {
      constructor(rid: number, id: string)
      get id(): string
      static new(options?: TrayIconOptions): Promise<TrayIcon>
      static getById(id: string): Promise<TrayIcon | null>
      static removeById(id: string): Promise<void>
      setIcon(icon: image.ImageArgument | null): Promise<void>
      setMenu(menu: menu.Menu | menu.Submenu | null): Promise<void>
      setTooltip(tooltip: string | null): Promise<void>
      setTitle(title: string | null): Promise<void>
      setVisible(visible: boolean): Promise<void>
      setTempDirPath(path: string | null): Promise<void>
      setIconAsTemplate(asTemplate: boolean): Promise<void>
      setShowMenuOnLeftClick(onLeft: boolean): Promise<void>
    }
  }

  /** Subscriptions of a window, web view or window-with-web-view, addressed by its own label. */
  interface LabelledEvents {
    /**
     * Subscribes to `event` with a target of this object's kind and label. "orvik://created" and
     * "orvik://error" never leave the page: the object calls their handlers itself, with id -1.
     */
    listen<T>(event: event.EventName, handler: event.EventCallback<T>): Promise<event.UnlistenFn>
    once<T>(event: event.EventName, handler: event.EventCallback<T>): Promise<event.UnlistenFn>
    emit<T>(event: string, payload?: T): Promise<void>
    emitTo<T>(target: string | event.EventTarget, event: string, payload?: T): Promise<void>
  }

  /** A drag of files over a window or web view; positions relative to the web view. */
  type DragDropEvent =
    | { type: 'enter'; paths: string[]; position: dpi.PhysicalPosition }
    | { type: 'over'; position: dpi.PhysicalPosition }
    | { type: 'drop'; paths: string[]; position: dpi.PhysicalPosition }
    | { type: 'leave' }

  /**
   * Native windows. Every method addresses the window by its label and rejects with "window not
   * found" when no window has it; calls during shutdown reject with "runtime error: <error>".
   */
  namespace window {
    /** The classes of `dpi`, under the same names. */
    const LogicalPosition: typeof dpi.LogicalPosition
    type LogicalPosition = dpi.LogicalPosition
    const LogicalSize: typeof dpi.LogicalSize
    type LogicalSize = dpi.LogicalSize
    const PhysicalPosition: typeof dpi.PhysicalPosition
    type PhysicalPosition = dpi.PhysicalPosition
    const PhysicalSize: typeof dpi.PhysicalSize
    type PhysicalSize = dpi.PhysicalSize

    type Theme = 'light' | 'dark'

    enum UserAttentionType {
      Critical = 'Critical',
      Informational = 'Informational',
    }

    enum ProgressBarStatus {
      None = 'none',
      Normal = 'normal',
      Indeterminate = 'indeterminate',
      Paused = 'paused',
      Error = 'error',
    }

    enum Effect {
      Mica = 'mica',
      MicaDark = 'micaDark',
      MicaLight = 'micaLight',
      Tabbed = 'tabbed',
      TabbedDark = 'tabbedDark',
      TabbedLight = 'tabbedLight',
      Blur = 'blur',
      Acrylic = 'acrylic',
    }

    enum EffectState {
      FollowsWindowActiveState = 'followsWindowActiveState',
      Active = 'active',
      Inactive = 'inactive',
    }

    interface Monitor {
      /** The system's device name, or null. */
      name: string | null
      size: PhysicalSize
      /** The top-left corner on the virtual screen. */
      position: PhysicalPosition
      /** The part not taken by task bars. */
      workArea: { position: PhysicalPosition; size: PhysicalSize }
      scaleFactor: number
    }

    type AnySize = LogicalSize | PhysicalSize | dpi.Size
    type AnyPosition = LogicalPosition | PhysicalPosition | dpi.Position
    type PixelUnit = number | { Logical: number } | { Physical: number }

    /** The event of `onCloseRequested`. */
    class CloseRequestedEvent {
      constructor(event: event.Event<null>)
      event: event.EventName
      id: number
      /** Keeps the window open. */
      preventDefault(): void
      isPreventDefault(): boolean
    }

    interface WindowOptions {
      title?: string
      url?: string
      width?: number
      height?: number
      minWidth?: number
      minHeight?: number
      x?: number
      y?: number
      resizable?: boolean
      decorations?: boolean
      visible?: boolean
      theme?: Theme
      parent?: Window | string
      [key: string]: unknown
    }

    interface Window extends LabelledEvents {}
    class Window {
      /**
       * With `options.skip` the object only addresses the window `label`; otherwise the window is
       * created from `options`, and its page-only event "orvik://created" (or "orvik://error" with
       * the failure text) follows.
       */
      constructor(label: string, options?: WindowOptions & { skip?: boolean })
      label: string
      static getCurrent(): Window
      static getAll(): Promise<Window[]>
      static getByLabel(label: string): Promise<Window | null>
      /** The window that has the keyboard focus, or null. */
      static getFocusedWindow(): Promise<Window | null>

      title(): Promise<string>
      theme(): Promise<Theme>
      /** The window's DPI divided by 96. */
      scaleFactor(): Promise<number>
      /** The top-left corner of the client area on the screen. */
      innerPosition(): Promise<PhysicalPosition>
      /** The top-left corner of the frame on the screen. */
      outerPosition(): Promise<PhysicalPosition>
      /** The size of the client area. */
      innerSize(): Promise<PhysicalSize>
      /** The size with the frame. */
      outerSize(): Promise<PhysicalSize>
      isFullscreen(): Promise<boolean>
      isMinimized(): Promise<boolean>
      isMaximized(): Promise<boolean>
      isFocused(): Promise<boolean>
      isDecorated(): Promise<boolean>
      isResizable(): Promise<boolean>
      isMaximizable(): Promise<boolean>
      isMinimizable(): Promise<boolean>
      isClosable(): Promise<boolean>
      isVisible(): Promise<boolean>
      isEnabled(): Promise<boolean>
      isAlwaysOnTop(): Promise<boolean>
      /** Not provided on this platform: rejects with "Command activity_name not found". */
      activityName(): Promise<string>
      /** Not provided on this platform: rejects with "Command scene_identifier not found". */
      sceneIdentifier(): Promise<string>

      center(): Promise<void>
      /** Flashes the task bar entry; null stops it. */
      requestUserAttention(type: UserAttentionType | null): Promise<void>
      setResizable(resizable: boolean): Promise<void>
      setMaximizable(maximizable: boolean): Promise<void>
      setMinimizable(minimizable: boolean): Promise<void>
      setClosable(closable: boolean): Promise<void>
      setTitle(title: string): Promise<void>
      maximize(): Promise<void>
      unmaximize(): Promise<void>
      toggleMaximize(): Promise<void>
      minimize(): Promise<void>
      unminimize(): Promise<void>
      show(): Promise<void>
      hide(): Promise<void>
      /** Asks the window to close; subscriptions to the close request of this window may keep it. */
      close(): Promise<void>
      /** Destroys the window at once, without a close request. */
      destroy(): Promise<void>
      setDecorations(decorations: boolean): Promise<void>
      setShadow(enable: boolean): Promise<void>
      setEffects(effects: { effects: Effect[]; state?: EffectState; radius?: number; color?: string }): Promise<void>
      clearEffects(): Promise<void>
      setAlwaysOnTop(alwaysOnTop: boolean): Promise<void>
      setAlwaysOnBottom(alwaysOnBottom: boolean): Promise<void>
      setContentProtected(protect: boolean): Promise<void>
      setSize(size: AnySize): Promise<void>
      setMinSize(size: AnySize | null): Promise<void>
      setMaxSize(size: AnySize | null): Promise<void>
      /** Limits of the size; a bare number is logical pixels. */
      setSizeConstraints(constraints: { minWidth?: PixelUnit; minHeight?: PixelUnit; maxWidth?: PixelUnit; maxHeight?: PixelUnit } | null): Promise<void>
      setPosition(position: AnyPosition): Promise<void>
      setFullscreen(fullscreen: boolean): Promise<void>
      setFullscreenOnMonitor(monitor: unknown): Promise<void>
      setSimpleFullscreen(fullscreen: boolean): Promise<void>
      setFocus(): Promise<void>
      setFocusable(focusable: boolean): Promise<void>
      setSkipTaskbar(skip: boolean): Promise<void>
      setCursorGrab(grab: boolean): Promise<void>
      setCursorVisible(visible: boolean): Promise<void>
      setCursorIcon(icon: string): Promise<void>
      setCursorPosition(position: AnyPosition): Promise<void>
      setIgnoreCursorEvents(ignore: boolean): Promise<void>
      /** Starts moving the window with the pressed mouse button. */
      startDragging(): Promise<void>
      startResizeDragging(direction: string): Promise<void>
      setBadgeCount(count: number | null): Promise<void>
      /** Not provided on this platform: rejects with "Command set_badge_label not found". */
      setBadgeLabel(label: string | null): Promise<void>
      setProgressBar(state: { status?: ProgressBarStatus; progress?: number }): Promise<void>
      setOverlayIcon(icon: image.ImageArgument | null): Promise<void>
      setIcon(icon: image.ImageArgument): Promise<void>
      setVisibleOnAllWorkspaces(visible: boolean): Promise<void>
      setTitleBarStyle(style: string): Promise<void>
      setBackgroundColor(color: string | [number, number, number, number?] | null): Promise<void>
      /** null follows the system. */
      setTheme(theme: Theme | null): Promise<void>
      setEnabled(enabled: boolean): Promise<void>

      onResized(handler: event.EventCallback<PhysicalSize>): Promise<event.UnlistenFn>
      onMoved(handler: event.EventCallback<PhysicalPosition>): Promise<event.UnlistenFn>
      /**
       * The window was asked to close. Unless the handler calls `preventDefault()` on the event,
       * the window is destroyed once the handler (and the promise it returns) has finished.
       * While the handler is registered, the window stays open until the page destroys it, so the
       * page needs `plugin:window|destroy` granted: without it the destroy is rejected with
       * "Command plugin:window|destroy not allowed by ACL" and the window cannot be closed.
       */
      onCloseRequested(handler: (event: CloseRequestedEvent) => void | Promise<void>): Promise<event.UnlistenFn>
      /** true when the window gains the keyboard focus, false when it loses it. */
      onFocusChanged(handler: event.EventCallback<boolean>): Promise<event.UnlistenFn>
      onScaleChanged(handler: event.EventCallback<{ scaleFactor: number; size: PhysicalSize }>): Promise<event.UnlistenFn>
      onThemeChanged(handler: event.EventCallback<Theme>): Promise<event.UnlistenFn>
      onDragDropEvent(handler: event.EventCallback<DragDropEvent>): Promise<event.UnlistenFn>
    }

    /** The window of this page. */
    function getCurrentWindow(): Window
    /** Every open window. */
    function getAllWindows(): Promise<Window[]>
    /** The monitor of the page's window, or null. */
    function currentMonitor(): Promise<Monitor | null>
    function primaryMonitor(): Promise<Monitor | null>
    /** The monitor holding the point (physical screen coordinates), or null. */
    function monitorFromPoint(x: number, y: number): Promise<Monitor | null>
    function availableMonitors(): Promise<Monitor[]>
    /** Rejects with "runtime error: failed to get cursor position" when the system cannot tell. */
    function cursorPosition(): Promise<PhysicalPosition>
  }

  /** The web views inside windows; methods reject with "webview not found" for an unknown label. */
  namespace webview {
    /** The commands of a web view, shared by windows-with-web-view. */
    interface WebviewCommands {
      /** The top-left corner inside the window's client area. */
      position(): Promise<dpi.PhysicalPosition>
      size(): Promise<dpi.PhysicalSize>
      print(): Promise<void>
      clearAllBrowsingData(): Promise<void>
      setAutoResize(autoResize: boolean): Promise<void>
      /** 1 is 100 %. */
      setZoom(factor: number): Promise<void>
      /** Rejects with "cannot reparent when using a WebviewWindow". */
      reparent(window: window.Window | string): Promise<void>
    }

    interface WebviewOptions {
      url?: string
      x?: number
      y?: number
      width?: number
      height?: number
      [key: string]: unknown
    }

    interface Webview extends LabelledEvents, WebviewCommands {}
    class Webview {
      /** With `options.skip` the object only addresses the web view; otherwise one is created in `window`. */
      constructor(window: window.Window, label: string, options?: WebviewOptions & { skip?: boolean })
      label: string
      window: window.Window
      static getCurrent(): Webview
      static getAll(): Promise<Webview[]>
      static getByLabel(label: string): Promise<Webview | null>
      close(): Promise<void>
      show(): Promise<void>
      hide(): Promise<void>
      setFocus(): Promise<void>
      setSize(size: window.AnySize): Promise<void>
      setPosition(position: window.AnyPosition): Promise<void>
      setBackgroundColor(color: string | [number, number, number, number?] | null): Promise<void>
      onDragDropEvent(handler: event.EventCallback<DragDropEvent>): Promise<event.UnlistenFn>
    }

    /** The web view of this page. */
    function getCurrentWebview(): Webview
    /** Every web view of every window. */
    function getAllWebviews(): Promise<Webview[]>
  }

  /** Windows holding one web view of the same label, both addressed by it. */
  namespace webviewWindow {
    interface WebviewWindow extends webview.WebviewCommands {}
    class WebviewWindow extends window.Window {
      /**
       * With `options.skip` the object only addresses the window; otherwise it is created
       * (rejecting, through "orvik://error", with "a window with label `<label>` already exists").
       */
      constructor(label: string, options?: window.WindowOptions & { skip?: boolean })
      static getCurrent(): WebviewWindow
      static getAll(): Promise<WebviewWindow[]>
      static getByLabel(label: string): Promise<WebviewWindow | null>
    }

    function getCurrentWebviewWindow(): WebviewWindow
    function getAllWebviewWindows(): Promise<WebviewWindow[]>
  }

  /** Facts about the application and its process. */
  namespace app {
    enum BundleType {
      Nsis = 'nsis',
      Msi = 'msi',
      Deb = 'deb',
      Rpm = 'rpm',
      AppImage = 'appimage',
      App = 'app',
    }

    function getVersion(): Promise<string>
    function getName(): Promise<string>
    function getIdentifier(): Promise<string>
    /** The version of the client's shell. */
    function getOrvikVersion(): Promise<string>
    /** How the application was installed, or null when unknown. */
    function getBundleType(): Promise<BundleType | null>
    function supportsMultipleWindows(): Promise<boolean>
    /** The application's default window icon as an image, or null. */
    function defaultWindowIcon(): Promise<image.Image | null>
    /** Ends the process with `code` (0 when not given). */
    function exit(code?: number): Promise<void>
    /** No effect on this platform. */
    function hide(): Promise<void>
    /** No effect on this platform. */
    function show(): Promise<void>
    /** The application-wide theme of windows without their own; null follows the system. */
    function setTheme(theme: 'light' | 'dark' | null): Promise<void>
    /** No effect on this platform. */
    function setDockVisibility(visible: boolean): Promise<void>
    function fetchDataStoreIdentifiers(): Promise<unknown>
    function removeDataStore(uuid: unknown): Promise<void>
    /** Rejects on this platform with "Command register_listener not found". */
    function onBackButtonPress(handler: (payload: unknown) => void): Promise<core.PluginListener>
  }
}

/** The page API object (the same object as `window.__ORVIK__`). */
declare var __ORVIK_IIFE__: typeof __ORVIK__

interface Window {
  __ORVIK__: typeof __ORVIK__
}
